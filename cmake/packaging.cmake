# Installing and the Debian package (cpack -G DEB).
#
# The package holds only the game: the binary in games/ (Debian's place for games), the
# content the game plays (cmake/install_content.cmake leaves out the development scenes and
# what only they and the tests use), the desktop entry, the icon, the AppStream metadata, the
# man page made from --help, the copyright file and the changelog.
include(GNUInstallDirs)
set(LD_INSTALL_GAMESDIR "games" CACHE STRING "Folder of the game binary, relative to the install prefix")
set(LD_DEVELOPMENT_SCENES EngineDemo Playground PromoDemo PromoDemoHome)

set(LD_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/laundry-day")
install(TARGETS laundry-day-installed RUNTIME DESTINATION ${LD_INSTALL_GAMESDIR})
include("${CMAKE_SOURCE_DIR}/cmake/content_code.cmake")
ld_content_code(LD_APP_SOURCES_FOR_CONTENT "${CMAKE_SOURCE_DIR}")
install(CODE "
  set(LD_CONTENT_SOURCE \"${CMAKE_SOURCE_DIR}/content\")
  set(LD_CONTENT_DESTINATION \"${CMAKE_INSTALL_DATADIR}/laundry-day/content\")
  set(LD_DEVELOPMENT_SCENES \"${LD_DEVELOPMENT_SCENES}\")
  set(LD_CONTENT_CODE \"${LD_APP_SOURCES_FOR_CONTENT}\")
  include(\"${CMAKE_SOURCE_DIR}/cmake/install_content.cmake\")")
install(FILES packaging/laundry-day.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/laundry-day.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES packaging/com.kitestudio.laundryday.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/copyright DESTINATION ${LD_DOCDIR})

# The changelog and the man page are compressed as Debian wants them (gzip -9n: no name, no
# time stamp, so the package builds the same twice).
find_program(LD_GZIP gzip)
find_program(LD_HELP2MAN help2man)
set(LD_CHANGELOG_GZ "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
set(LD_MANPAGE_GZ "${CMAKE_BINARY_DIR}/packaging/laundry-day.6.gz")
if(LD_GZIP)
  add_custom_command(OUTPUT "${LD_CHANGELOG_GZ}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/packaging/changelog" "${CMAKE_BINARY_DIR}/packaging/changelog"
    COMMAND ${LD_GZIP} -9nf "${CMAKE_BINARY_DIR}/packaging/changelog"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/changelog"
    COMMENT "Compressing the changelog" VERBATIM)
  add_custom_target(ld_changelog ALL DEPENDS "${LD_CHANGELOG_GZ}")
  install(FILES "${LD_CHANGELOG_GZ}" DESTINATION ${LD_DOCDIR})
else()
  message(STATUS "gzip not found: the package gets no changelog")
endif()
# The man page is the game's own --help, so it never drifts from the options. It runs the
# binary just built, which a cross build cannot do.
if(LD_GZIP AND LD_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT "${LD_MANPAGE_GZ}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
    COMMAND ${LD_HELP2MAN} --no-info --section=6 "--source=Kite Studio"
            "--name=friendly children's game about a day of household laundry"
            "--include=${CMAKE_SOURCE_DIR}/packaging/laundry-day.h2m"
            "--output=${CMAKE_BINARY_DIR}/packaging/laundry-day.6" $<TARGET_FILE:laundry-day-installed>
    COMMAND ${LD_GZIP} -9nf "${CMAKE_BINARY_DIR}/packaging/laundry-day.6"
    DEPENDS laundry-day-installed "${CMAKE_SOURCE_DIR}/packaging/laundry-day.h2m"
    COMMENT "Making the man page from laundry-day --help" VERBATIM)
  add_custom_target(ld_manpage ALL DEPENDS "${LD_MANPAGE_GZ}")
  install(FILES "${LD_MANPAGE_GZ}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man (or gzip) not found: no man page (scripts/setup test installs help2man)")
endif()

set(CPACK_PACKAGE_NAME "laundry-day")
set(CPACK_PACKAGE_VENDOR "Kite Studio")
set(CPACK_PACKAGE_CONTACT "Kite Studio <games@kitestudio.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The synopsis (no article, under 80 characters) and the long description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "friendly children's game about a day of household laundry")
# Read here rather than named as CPACK_PACKAGE_DESCRIPTION_FILE, which cpack 3.25 writes into
# the control file with "'" turned into "&apos;".
file(READ "${CMAKE_SOURCE_DIR}/packaging/description.txt" CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/packaging/description.txt")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
# Depends: the libraries the binary links (dpkg-shlibdeps), a font for the texts, and
# xdg-open for the links the game opens (store pages, the privacy policy).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue | fonts-dejavu-core, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
