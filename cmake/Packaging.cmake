# What `cmake --install` puts under a prefix: the programs, their manual pages and what a desktop
# needs to offer the window for ZIP archives (menu entry, file types, icons, software-centre
# data); and the Debian package CPack makes of it (scripts/package).
include(GNUInstallDirs)

set(CORVANE_APP_ID org.corvane.Corvane)
set(CORVANE_DESKTOP_SOURCE ${PROJECT_SOURCE_DIR}/resources/desktop)
set(CORVANE_STAGED ${PROJECT_BINARY_DIR}/desktop)
set(CORVANE_METAINFO ${CORVANE_DESKTOP_SOURCE}/${CORVANE_APP_ID}.metainfo.xml)

# The metainfo's newest release names this version; its date dates the manual pages too.
file(STRINGS ${CORVANE_METAINFO} CORVANE_RELEASE REGEX "<release " LIMIT_COUNT 1)
if(NOT CORVANE_RELEASE MATCHES "version=\"${PROJECT_VERSION}\" date=\"([0-9-]+)\"")
  message(FATAL_ERROR "${CORVANE_METAINFO}: the newest release, listed first, is not ${PROJECT_VERSION}")
endif()
set(CORVANE_RELEASE_DATE ${CMAKE_MATCH_1})

# What the build makes for the install, in CORVANE_STAGED; corvane_staged builds it all.
set(CORVANE_STAGED_FILES)

# corvane_gzipped(TEMPLATE NAME DESTINATION): TEMPLATE configured as NAME and installed gzipped
# in DESTINATION, as Debian keeps manual pages and changelogs (no name or time in the header).
function(corvane_gzipped TEMPLATE NAME DESTINATION)
  configure_file(${TEMPLATE} ${CORVANE_STAGED}/${NAME} @ONLY)
  add_custom_command(OUTPUT ${CORVANE_STAGED}/${NAME}.gz
    COMMAND gzip -9nkf ${NAME}
    WORKING_DIRECTORY ${CORVANE_STAGED} DEPENDS ${CORVANE_STAGED}/${NAME} VERBATIM)
  set(CORVANE_STAGED_FILES ${CORVANE_STAGED_FILES} ${CORVANE_STAGED}/${NAME}.gz PARENT_SCOPE)
  install(FILES ${CORVANE_STAGED}/${NAME}.gz DESTINATION ${DESTINATION})
endfunction()

set(CORVANE_MAN_PAGES corvane-zip)
if(TARGET corvane)
  list(APPEND CORVANE_MAN_PAGES corvane)
endif()
foreach(page ${CORVANE_MAN_PAGES})
  corvane_gzipped(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${page}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The licence as the package's copyright file, and a changelog of the releases in Debian's form,
# which a native package carries beside it.
execute_process(COMMAND date -R -u -d ${CORVANE_RELEASE_DATE} OUTPUT_VARIABLE CORVANE_RELEASE_STAMP
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane)
corvane_gzipped(${PROJECT_SOURCE_DIR}/cmake/changelog.in changelog ${doc})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} RENAME copyright)

install(TARGETS corvane-zip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The bash completion, written from the command table, where bash-completion looks for it.
set(completion ${CORVANE_STAGED}/corvane-zip.bash)
add_custom_command(OUTPUT ${completion} COMMAND corvane-zip-completion > ${completion}
  DEPENDS corvane-zip-completion VERBATIM)
list(APPEND CORVANE_STAGED_FILES ${completion})
install(FILES ${completion} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME corvane-zip)

if(TARGET corvane)
  install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CORVANE_DESKTOP_SOURCE}/${CORVANE_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CORVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon: at 16 the window's own pixel map, which the drawing blurs at that size; from 22 up
  # the drawing rendered at each size, and the drawing itself as the scalable one.
  set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/zipped-folder.png
          DESTINATION ${icons}/16x16/apps RENAME ${CORVANE_APP_ID}.png)
  find_program(CORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
  set(drawing ${CORVANE_DESKTOP_SOURCE}/${CORVANE_APP_ID}.svg)
  foreach(size 22 24 32 48 64 128 256)
    set(png ${CORVANE_STAGED}/${size}x${size}/${CORVANE_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CORVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${drawing}
      DEPENDS ${drawing} VERBATIM)
    list(APPEND CORVANE_STAGED_FILES ${png})
    install(FILES ${png} DESTINATION ${icons}/${size}x${size}/apps)
  endforeach()
  install(FILES ${drawing} DESTINATION ${icons}/scalable/apps)
endif()
add_custom_target(corvane_staged ALL DEPENDS ${CORVANE_STAGED_FILES})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "The Corvane developers")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Corvane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ZIP archive tool: a window and the command-line corvane-zip")
# Debian's control file wants lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Corvane creates ZIP archives, lists their entries, adds files chosen in a"
  "dialog or dropped onto the window, extracts an archive into a folder and"
  "tests it by reading every entry. It reads stored, deflate, Deflate64, bzip2,"
  "LZMA, xz and Zstandard entries, ZIP64, and traditional or AES encryption."
  "corvane-zip lists, tests, extracts, creates and adds from a shell with the"
  "same engine.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries from dpkg-shlibdeps; Qt loads its display plugins itself, so none of them shows
# there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# Qt's own dialogs and buttons in Spanish.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
