# SPDX-License-Identifier: GPL-3.0-or-later
# Installing on Linux as the system's own programs are: `cmake --install` puts both programs in
# bin/, the menu entry, its AppStream entry and the icon at its sizes in the shared folders, a
# manual page for each program, a systemd user unit for the daemon and the copyright file. The
# pictures and the pages are made at build time, each from one source: the icon's PNG files from
# its SVG (packaging/varnholt.svg), the manual page of the desktop program from its own --help
# text.

include(GNUInstallDirs)
include(cmake/changelog.cmake)

set(VARNHOLT_INSTALL_FILES ${CMAKE_BINARY_DIR}/install-files)
set(VARNHOLT_ICON_SIZES 16 32 48 64 128 256)
# Where Debian keeps a package's copyright file and changelog: under the package's name, which
# is in lower case (CMAKE_INSTALL_DOCDIR would take the project's).
set(VARNHOLT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/varnholt)
find_program(VARNHOLT_GZIP gzip REQUIRED)

install(TARGETS varnholt-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Makes COMPRESSED (a path ending in .gz) of SOURCE as Debian ships manual pages and changelogs:
# at the highest level and without the file's name and time, so that every build makes the same
# bytes. TARGET builds it with everything else.
function(varnholt_gzip target source compressed)
    string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
        COMMAND ${VARNHOLT_GZIP} -9nf ${plain}
        DEPENDS ${source} VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${compressed})
endfunction()

# A manual page made by running the program with --help.
add_executable(man_page tools/man_page.cpp)
set(man_pages ${VARNHOLT_INSTALL_FILES}/man1)
function(varnholt_man_page program summary)
    set(page ${VARNHOLT_INSTALL_FILES}/${program}.1)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
            -DMAN_PAGE=$<TARGET_FILE:man_page> -DPAGE=${page} -DNAME=${program}
            -DVERSION=${PROJECT_VERSION} -DSUMMARY=${summary} "-DSEE_ALSO=${ARGN}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
        DEPENDS ${program} man_page ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
        VERBATIM)
    varnholt_gzip(${program}_man_page ${page} ${man_pages}/${program}.1.gz)
    install(FILES ${man_pages}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The command line's page is written by hand: its commands need more than their --help says.
varnholt_gzip(varnholt-cli_man_page ${CMAKE_CURRENT_SOURCE_DIR}/docs/varnholt-cli.1
    ${man_pages}/varnholt-cli.1.gz)
install(FILES ${man_pages}/varnholt-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET varnholt)
    install(TARGETS varnholt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    varnholt_man_page(varnholt "keep backup copies of folders, from the notification area"
        varnholt-cli)

    # The icon under the menu entry's id, in the hicolor theme as SVG and at each size.
    find_program(VARNHOLT_RSVG_CONVERT rsvg-convert)
    if(NOT VARNHOLT_RSVG_CONVERT)
        message(FATAL_ERROR "rsvg-convert draws the icon's PNG files: tools/install-deps.sh "
                            "installs it (librsvg2-bin)")
    endif()
    set(icon ${CMAKE_CURRENT_SOURCE_DIR}/packaging/varnholt.svg)
    set(icons ${VARNHOLT_INSTALL_FILES}/icons)
    set(icon_outputs ${icons}/scalable/apps/${VARNHOLT_APP_ID}.svg)
    set(icon_commands COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${icon_outputs})
    foreach(size ${VARNHOLT_ICON_SIZES})
        set(png ${icons}/${size}x${size}/apps/${VARNHOLT_APP_ID}.png)
        list(APPEND icon_outputs ${png})
        list(APPEND icon_commands
            COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}/${size}x${size}/apps
            COMMAND ${VARNHOLT_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon})
    endforeach()
    add_custom_command(OUTPUT ${icon_outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}/scalable/apps
        ${icon_commands}
        DEPENDS ${icon} VERBATIM)
    add_custom_target(varnholt_icons ALL DEPENDS ${icon_outputs})
    install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

    # What software centres show of the program (AppStream), with the package's description.
    set(VARNHOLT_DESCRIPTION_XML "")
    set(separator "")
    foreach(paragraph IN LISTS VARNHOLT_DESCRIPTION)
        string(REPLACE "&" "&amp;" paragraph "${paragraph}")
        string(REPLACE "<" "&lt;" paragraph "${paragraph}")
        string(REPLACE ">" "&gt;" paragraph "${paragraph}")
        string(APPEND VARNHOLT_DESCRIPTION_XML "${separator}    <p>${paragraph}</p>")
        set(separator "\n")
    endforeach()
    set(metainfo ${VARNHOLT_INSTALL_FILES}/${VARNHOLT_APP_ID}.metainfo.xml)
    configure_file(cmake/varnholt.metainfo.xml.in ${metainfo} @ONLY)
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# The menu entry and the user unit name the programs by their installed paths, which are known
# only when installing (`cmake --install --prefix` chooses the prefix then).
set(entry ${VARNHOLT_INSTALL_FILES}/${VARNHOLT_APP_ID}.desktop)
set(unit ${VARNHOLT_INSTALL_FILES}/varnholt-cli.service)
install(CODE "
    set(VARNHOLT_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(VARNHOLT_APP_ID ${VARNHOLT_APP_ID})
    set(VARNHOLT_SUMMARY \"${VARNHOLT_SUMMARY}\")
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/varnholt-cli.service.in ${unit} @ONLY)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/varnholt.desktop.in ${entry} @ONLY)
")
# systemd looks for the units a package brings in <prefix>/lib/systemd/user, whatever the
# system's library folder is called.
install(FILES ${unit} DESTINATION lib/systemd/user)
if(TARGET varnholt)
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The copyright file, in Debian's machine-readable format.
configure_file(cmake/copyright.in ${VARNHOLT_INSTALL_FILES}/copyright @ONLY)
install(FILES ${VARNHOLT_INSTALL_FILES}/copyright DESTINATION ${VARNHOLT_DOC_DIR})
# The changelog goes into the package alone: `cmake --install` leaves the component out unless
# asked for it by name.
set(changelog ${VARNHOLT_INSTALL_FILES}/doc/changelog.Debian.gz)
varnholt_gzip(varnholt_changelog ${VARNHOLT_CHANGELOG} ${changelog})
install(FILES ${changelog} DESTINATION ${VARNHOLT_DOC_DIR} COMPONENT Debian EXCLUDE_FROM_ALL)
# What lintian is told to pass over in the package, each with its reason.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME varnholt COMPONENT Debian EXCLUDE_FROM_ALL)

# The files as `cmake --install` and the package lay them out (tests/install/install_test.sh).
if(VARNHOLT_BUILD_TESTS AND TARGET varnholt)
    add_test(NAME install.files
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
            ${VARNHOLT_APP_ID})
    set_tests_properties(install.files PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
