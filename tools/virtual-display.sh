# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that show windows where there may be no display: start_virtual_display
# starts a virtual X server on the first free display number and points DISPLAY at it;
# stop_virtual_display ends it. The server lets every local user in, since the Windows
# programs run under wine as another user than the one who starts them.

virtual_display_pid=""

start_virtual_display() {
    local number=90
    while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
        number=$((number + 1))
    done
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp -ac >/dev/null 2>&1 &
    virtual_display_pid=$!
    export DISPLAY=":$number"
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$number" ] && return 0
        sleep 0.1
    done
    echo "error: the virtual X server on $DISPLAY did not start" >&2
    return 1
}

stop_virtual_display() {
    if [ -n "$virtual_display_pid" ]; then
        kill "$virtual_display_pid" 2>/dev/null || true
        wait "$virtual_display_pid" 2>/dev/null || true
        virtual_display_pid=""
    fi
}
