# The install (FHS layout under CMAKE_INSTALL_PREFIX) and the Debian package made from it.
#   bin/crosswire
#   share/crosswire/content/         the checkout's content and the build's generated content
#   share/applications/ID.desktop    share/metainfo/ID.metainfo.xml
#   share/icons/hicolor/NxN/apps/ID.png
# The installed program finds its content from its own folder (see ContentPath::RootsFor).

set(crosswire_packaging ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/crosswire.desktop.in ${crosswire_packaging}/${CROSSWIRE_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/crosswire.metainfo.xml.in ${crosswire_packaging}/${CROSSWIRE_APP_ID}.metainfo.xml @ONLY)

install(TARGETS crosswire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(crosswire_content_dest ${CMAKE_INSTALL_DATADIR}/crosswire/content)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${crosswire_content_dest})
# Sounds and pictures the build makes; only what the generators write, never stray files.
install(DIRECTORY ${PROJECT_BINARY_DIR}/content/ DESTINATION ${crosswire_content_dest}
  FILES_MATCHING PATTERN "*.wav" PATTERN "*.png")
install(FILES ${crosswire_packaging}/${CROSSWIRE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${crosswire_packaging}/${CROSSWIRE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_PACKAGE_NAME crosswire)
set(CPACK_PACKAGE_VENDOR "Varnelo")
set(CPACK_PACKAGE_CONTACT "Crosswire developers <crosswire@varnelo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person game: fly wire-guided missiles onto tanks")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries' packages come from what the binary links; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
