# The installation beyond the program and its bundled files: the desktop entry, the icon, the
# AppStream metadata and the README; and the Debian package made from it all (`make package`).
set(DESKTOP_ID pl.kompendor.Kompendor)
set(DESKTOP_DIR ${CMAKE_SOURCE_DIR}/dist/desktop)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${DESKTOP_DIR}/${DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kompendor)

# Debian's documentation files: the machine-readable copyright, and the change log and manual
# page compressed without a time stamp, so that two builds give the same package.
set(PACKAGE_DIR ${CMAKE_SOURCE_DIR}/dist/package)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(COMPRESSED)
foreach(file changelog kompendor.1)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/package/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND ${GZIP_PROGRAM} -9nc ${PACKAGE_DIR}/${file} > ${CMAKE_BINARY_DIR}/package/${file}.gz
    DEPENDS ${PACKAGE_DIR}/${file})
  list(APPEND COMPRESSED ${CMAKE_BINARY_DIR}/package/${file}.gz)
endforeach()
add_custom_target(package_documents ALL DEPENDS ${COMPRESSED})
install(FILES ${PACKAGE_DIR}/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kompendor)
install(FILES ${CMAKE_BINARY_DIR}/package/kompendor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kompendor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kompendor")
set(CPACK_PACKAGE_CONTACT "Kompendor <kontakt@kompendor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Asystent biurowy małej firmy: dokumenty BHP, kadry, kontrahenci, akta")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Dwie bazy gotowych dokumentów BHP i biurowych z wyszukiwaniem w nazwach\n\
i treści, rejestr pracowników ze zwolnieniami lekarskimi, spóźnieniami,\n\
urlopami, badaniami lekarskimi i szkoleniami BHP oraz zestawieniem terminów,\n\
terminarz z eksportem do kalendarza, druki wypełniane danymi firmy,\n\
pracownika lub kontrahenta, kontrahenci z folderem dokumentów oraz akta\n\
osobowe z historią zatrudnienia. Dane leżą w plikach SQLite w folderze\n\
danych użytkownika albo na serwerze PostgreSQL wspólnym dla kilku\n\
komputerów; program codziennie robi ich kopie zapasowe.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps; the rest it needs at run time are
# named here: the desktop's opener of documents, Qt's platform plugins, Qt's SVG support (every
# icon of the ribbon is an SVG) and Qt's Polish texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "xdg-utils, qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
include(CPack)
