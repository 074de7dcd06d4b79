#!/usr/bin/env bash
# Runs one program of the Windows build under wine. The cross build's test discovery and ctest
# start every test program through it (CMAKE_CROSSCOMPILING_EMULATOR); tools/wine-test.sh
# runs them so.
#
# Wine run as root lets root's rights through (a read-only file opens for writing), so that
# the Windows rules would go unseen: as root this runs the program as an unprivileged user
# instead, VARNHOLT_WINE_USER (nobody unless told), in a home folder of that user's own,
# VARNHOLT_WINE_HOME. The wine prefix is WINEPREFIX, else one in the home folder; it is made
# on first use. With --server-start or --server-stop instead of a program it starts a wine
# server that stays until it is stopped, or stops it.
set -euo pipefail

if [ "$(id -u)" -eq 0 ]; then
    user="${VARNHOLT_WINE_USER:-nobody}"
    home="${VARNHOLT_WINE_HOME:-/var/tmp/varnholt-wine-$user}"
    install -d -o "$user" -m 700 "$home"
    # This script may lie where that user cannot enter (a clone in root's home): the user
    # runs a copy in its own home, put there whole in one step, since other tests may be
    # starting it at the same time.
    if ! cmp -s "$0" "$home/wine-run.sh"; then
        copy="$(mktemp "$home/.wine-run.XXXXXX")"
        install -o "$user" -m 755 "$0" "$copy"
        mv -f "$copy" "$home/wine-run.sh"
    fi
    exec runuser -u "$user" -- env HOME="$home" WINEPREFIX="$home/prefix" "$home/wine-run.sh" "$@"
fi

export WINEPREFIX="${WINEPREFIX:-$HOME/.varnholt-wine}"
# Wine's own diagnostics would mix with the programs' output; no Mono or Gecko is needed.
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

case "${1:-}" in
# One wine server for a whole run (tools/wine-test.sh), rather than one started and stopped
# again between two tests.
--server-start) exec wineserver -p ;;
--server-stop) exec wineserver -k ;;
esac
exec wine "$@"
