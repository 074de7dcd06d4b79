# Installing on Linux as the system's own programs are: `cmake --install` puts both programs in
# bin/, the menu entry and the icon at its sizes in the shared folders, a manual page for each
# program and a systemd user unit for the daemon. The pictures and the pages are made at build
# time, each from one source: the icon from the tile the program draws itself, the manual pages
# of the desktop program from its own --help text.

include(GNUInstallDirs)

set(VARNHOLT_INSTALL_FILES ${CMAKE_BINARY_DIR}/install-files)
set(VARNHOLT_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS varnholt-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A manual page made by running the program with --help.
add_executable(man_page tools/man_page.cpp)
function(varnholt_man_page program summary)
    set(page ${VARNHOLT_INSTALL_FILES}/${program}.1)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
            -DMAN_PAGE=$<TARGET_FILE:man_page> -DPAGE=${page} -DNAME=${program}
            -DVERSION=${PROJECT_VERSION} -DSUMMARY=${summary} "-DSEE_ALSO=${ARGN}"
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
        DEPENDS ${program} man_page ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
        VERBATIM)
    add_custom_target(${program}_man_page ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The command line's page is written by hand: its commands need more than their --help says.
install(FILES docs/varnholt-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET varnholt)
    install(TARGETS varnholt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    varnholt_man_page(varnholt "keep backup copies of folders, from the notification area"
        varnholt-cli)

    # The icon under the menu entry's id, in the hicolor theme at each size and as SVG.
    add_executable(icon_files tools/icon_files.cpp)
    target_link_libraries(icon_files PRIVATE varnholt_ui)
    set(icons ${VARNHOLT_INSTALL_FILES}/icons)
    set(icon_outputs ${icons}/scalable/apps/${VARNHOLT_APP_ID}.svg)
    foreach(size ${VARNHOLT_ICON_SIZES})
        list(APPEND icon_outputs ${icons}/${size}x${size}/apps/${VARNHOLT_APP_ID}.png)
    endforeach()
    add_custom_command(OUTPUT ${icon_outputs}
        COMMAND icon_files ${icons} ${VARNHOLT_APP_ID} ${VARNHOLT_ICON_SIZES}
        DEPENDS icon_files VERBATIM)
    add_custom_target(varnholt_icons ALL DEPENDS ${icon_outputs})
    install(DIRECTORY ${icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# The menu entry and the user unit name the programs by their installed paths, which are known
# only when installing (`cmake --install --prefix` chooses the prefix then).
set(entry ${VARNHOLT_INSTALL_FILES}/${VARNHOLT_APP_ID}.desktop)
set(unit ${VARNHOLT_INSTALL_FILES}/varnholt-cli.service)
install(CODE "
    set(VARNHOLT_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(VARNHOLT_APP_ID ${VARNHOLT_APP_ID})
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/varnholt-cli.service.in ${unit} @ONLY)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/varnholt.desktop.in ${entry} @ONLY)
")
# systemd looks for the units a package brings in <prefix>/lib/systemd/user, whatever the
# system's library folder is called.
install(FILES ${unit} DESTINATION lib/systemd/user)
if(TARGET varnholt)
    install(FILES ${entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# The files as `cmake --install` and the package lay them out (tests/install/install_test.sh).
if(VARNHOLT_BUILD_TESTS AND TARGET varnholt)
    add_test(NAME install.files
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(install.files PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
