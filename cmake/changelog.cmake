# SPDX-License-Identifier: GPL-3.0-or-later
# The release the package is made of, from the top entry of packaging/changelog (in Debian's
# format): VARNHOLT_RELEASE_VERSION as it stands there ("0.1.0.0-1"), its Debian revision
# VARNHOLT_DEBIAN_REVISION ("1") and the day of the entry, VARNHOLT_RELEASE_DATE ("2026-12-14").
set(VARNHOLT_CHANGELOG ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARNHOLT_CHANGELOG})
file(STRINGS ${VARNHOLT_CHANGELOG} heading LIMIT_COUNT 1 REGEX "^varnholt \\(")
file(STRINGS ${VARNHOLT_CHANGELOG} trailer LIMIT_COUNT 1 REGEX "^ -- ")

if(NOT heading MATCHES "^varnholt \\((([^)]+)-([^-)]+))\\) ")
    message(FATAL_ERROR "${VARNHOLT_CHANGELOG} does not start with an entry of a Debian "
                        "changelog for a version UPSTREAM-REVISION: ${heading}")
endif()
set(VARNHOLT_RELEASE_VERSION ${CMAKE_MATCH_1})
set(VARNHOLT_DEBIAN_REVISION ${CMAKE_MATCH_3})
if(NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
    message(WARNING "The top entry of ${VARNHOLT_CHANGELOG} is for ${CMAKE_MATCH_2}, not for "
                    "${PROJECT_VERSION}: the package needs an entry for its version")
endif()

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT trailer MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) "
   OR NOT CMAKE_MATCH_2 IN_LIST months)
    message(FATAL_ERROR "${VARNHOLT_CHANGELOG}: the top entry has no date: ${trailer}")
endif()
set(year ${CMAKE_MATCH_3})
math(EXPR day "${CMAKE_MATCH_1} + 0")
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
foreach(part month day)
    if(${part} LESS 10)
        set(${part} 0${${part}})
    endif()
endforeach()
set(VARNHOLT_RELEASE_DATE ${year}-${month}-${day})
