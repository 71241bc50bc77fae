# The installation beyond the program and its bundled files: the desktop entry, the icon, the
# AppStream metadata and the README; and the Debian package made from it all (`make package`).
set(DESKTOP_ID pl.kompendor.Kompendor)
set(DESKTOP_DIR ${CMAKE_SOURCE_DIR}/dist/desktop)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kompendor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kompendor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kompendor")
set(CPACK_PACKAGE_CONTACT "Kompendor <kontakt@kompendor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Asystent biurowy małej firmy: dokumenty BHP, pracownicy, kontrahenci, akta osobowe")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dwie bazy gotowych dokumentów BHP i biurowych, rejestr pracowników ze zwolnieniami\n\
lekarskimi, spóźnieniami i urlopami, kontrahenci z folderem dokumentów oraz akta osobowe\n\
z historią zatrudnienia. Dane leżą w plikach SQLite w folderze danych użytkownika.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps; the rest it needs at run time are
# named here: the desktop's opener of documents and Qt's platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, qt6-qpa-plugins")
include(CPack)
