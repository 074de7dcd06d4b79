#!/usr/bin/env bash
# Runs one program of the Windows cross build under wine: ctest and the test discovery call
# this for each test program (CMAKE_CROSSCOMPILING_EMULATOR). The wine prefix is WINEPREFIX,
# else one of the calling user's own; it is made on first use.
set -euo pipefail

export WINEPREFIX="${WINEPREFIX:-$HOME/.varnholt-wine}"
# Wine's own diagnostics would mix with the tests' output; no Mono or Gecko is needed.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

if [ ! -f "$WINEPREFIX/.varnholt-ready" ]; then
    mkdir -p "$WINEPREFIX"
    # Two tests starting at once must not both set up the prefix.
    exec 9>"$WINEPREFIX/.varnholt-lock"
    flock 9
    if [ ! -f "$WINEPREFIX/.varnholt-ready" ]; then
        wine wineboot -i >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.varnholt-ready"
    fi
    flock -u 9
    exec 9>&-
fi

exec wine "$@"
