# `make package`: a Debian package of what cmake/install.cmake installs, its dependencies read
# from the shared libraries the programs link (dpkg-shlibdeps, from dpkg-dev).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnholt)
set(CPACK_PACKAGE_VENDOR Varnholt)
set(CPACK_PACKAGE_CONTACT "Varnholt <${VARNHOLT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Back up folders to network storage")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps backup copies of folders in other folders: a NAS share or any folder this machine \
can reach. Mirror mode makes the target follow the source, deletions included; copy mode \
never deletes. The desktop program varnholt lives in the notification area; varnholt-cli runs \
single syncs and the same backup jobs without a display, also as a systemd user service \
(varnholt-cli.service).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNHOLT_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs handed to users carry no debug info.
set(CPACK_STRIP_FILES ON)
# As a component, so that the manifest of a `cmake --install` (install_manifest.txt) stays.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
include(CPack)
