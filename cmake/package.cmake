# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: a Debian package of what cmake/install.cmake installs, its dependencies read
# from the shared libraries the programs link (dpkg-shlibdeps, from dpkg-dev). Its maintainer,
# home page and description are those of cmake/project_info.cmake, its version the project's
# with the Debian revision of packaging/changelog.

# TEXT's words in lines of at most WIDTH characters, into VARIABLE.
function(varnholt_wrap text width variable)
    string(REGEX REPLACE "[ \n]+" ";" words "${text}")
    set(lines "")
    set(line "")
    foreach(word IN LISTS words)
        string(LENGTH "${line} ${word}" length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER width)
            string(APPEND lines "${line}\n")
            set(line "${word}")
        else()
            string(APPEND line " ${word}")
        endif()
    endforeach()
    set(${variable} "${lines}${line}" PARENT_SCOPE)
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnholt)
set(CPACK_PACKAGE_VENDOR "${VARNHOLT_DEVELOPER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNHOLT_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${VARNHOLT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VARNHOLT_SUMMARY}")
# The paragraphs in lines that fit a terminal once the control file has indented them by one;
# an empty line between two becomes the " ." that parts paragraphs there.
set(description "")
foreach(paragraph IN LISTS VARNHOLT_DESCRIPTION)
    varnholt_wrap("${paragraph}" 79 lines)
    if(description STREQUAL "")
        set(description "${lines}")
    else()
        string(APPEND description "\n\n${lines}")
    endif()
endforeach()
set(CPACK_PACKAGE_DESCRIPTION "${description}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VARNHOLT_WEB_SITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Programs handed to users carry no debug info.
set(CPACK_STRIP_FILES ON)
# As components, so that the manifest of a `cmake --install` (install_manifest.txt) stays; the
# component Debian holds what only the package has.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};Debian;/")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VARNHOLT_DEBIAN_REVISION})
include(CPack)
