# SPDX-License-Identifier: GPL-3.0-or-later
# Writes PAGE, the manual page of PROGRAM: its --help text through MAN_PAGE (tools/man_page.cpp)
# with NAME, VERSION, SUMMARY and the pages of SEE_ALSO.
get_filename_component(folder ${PAGE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(
    COMMAND ${PROGRAM} --help
    COMMAND ${MAN_PAGE} ${NAME} ${VERSION} ${SUMMARY} ${SEE_ALSO}
    OUTPUT_FILE ${PAGE}.new
    RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
    file(REMOVE ${PAGE}.new)
    message(FATAL_ERROR "Cannot make ${PAGE} from `${PROGRAM} --help`: exit statuses ${statuses}")
endif()
file(RENAME ${PAGE}.new ${PAGE})
