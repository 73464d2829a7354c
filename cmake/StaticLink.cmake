# Libraries linked in from the static archives Debian ships beside the shared ones: the dynamic
# loader resolving their symbols at every start had made corvane-zip start slower than unzip.

# Makes the imported Target link the static archive lib<Name>.a where it is found, else leaves it.
function(corvane_link_static Target Name)
  find_library(CORVANE_STATIC_${Name} NAMES lib${Name}.a)
  if(NOT CORVANE_STATIC_${Name})
    return()
  endif()
  get_target_property(Type ${Target} TYPE)
  if(Type STREQUAL "INTERFACE_LIBRARY")
    set_property(TARGET ${Target} PROPERTY INTERFACE_LINK_LIBRARIES "${CORVANE_STATIC_${Name}}")
  else()
    set_property(TARGET ${Target} PROPERTY IMPORTED_LOCATION "${CORVANE_STATIC_${Name}}")
    set_property(TARGET ${Target} PROPERTY IMPORTED_LOCATION_RELEASE "${CORVANE_STATIC_${Name}}")
  endif()
endfunction()
