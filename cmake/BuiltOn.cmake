# The libraries the program is built on, each with the version the build found, for the about
# box. A library is named where it is found; one that a target links without being named stops
# the configuration, so the list cannot fall behind the build.

# Names the library behind the imported Target, found at Version.
function(corvane_built_on Target Name Version)
  if(NOT Version)
    message(FATAL_ERROR "corvane_built_on: the build found no version of ${Name} (${Target})")
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVANE_BUILT_ON "${Name} ${Version}")
  set_property(GLOBAL APPEND PROPERTY CORVANE_BUILT_ON_TARGETS "${Target}")
endfunction()

# Fails unless every library that Target links, other than the project's own targets and the
# system's threads, has been named.
function(corvane_check_built_on Target)
  get_target_property(Links ${Target} LINK_LIBRARIES)
  get_property(Named GLOBAL PROPERTY CORVANE_BUILT_ON_TARGETS)
  foreach(Link IN LISTS Links)
    if(TARGET ${Link} AND NOT Link MATCHES "^corvane_" AND NOT Link STREQUAL "Threads::Threads"
       AND NOT Link IN_LIST Named)
      message(FATAL_ERROR "${Target} links ${Link}: name it with corvane_built_on where it is found")
    endif()
  endforeach()
endfunction()
