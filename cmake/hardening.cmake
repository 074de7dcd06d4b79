# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all), for the
# programs of the plain Linux build that the package is made from: checked buffer and string
# calls, stack guards, programs that load at a random address, and relocations made read-only
# once every symbol is bound at start. The sanitizer and fuzzer builds bring checks of their own.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT VARNHOLT_SANITIZE AND NOT VARNHOLT_FUZZ)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # The checked calls need the optimiser; a Debug build at -O0 would only be warned about it.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
        -Werror=format-security)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        add_compile_options(-fcf-protection)
    endif()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
