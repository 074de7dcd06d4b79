#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one program of the Windows build under wine. The cross build's test discovery and ctest
# start every test program through it (CMAKE_CROSSCOMPILING_EMULATOR); tools/wine-test.sh
# runs them so.
#
# Wine run as root lets root's rights through (a read-only file opens for writing), so that
# the Windows rules would go unseen: as root this runs the program as an unprivileged user
# instead, VARNHOLT_WINE_USER (nobody unless told), in a home folder of that user's own,
# VARNHOLT_WINE_HOME. The wine prefix is WINEPREFIX, else one in the home folder; it is made
# on first use. With --server-start or --server-stop instead of a program it starts a wine
# server that stays until it is stopped, or stops it; with --can-run PROGRAM it only tells
# through its exit status whether this machine can start the program's wine loader (PROGRAM
# may also be a processor, i686 or x86_64, for programs not built yet).
set -euo pipefail

# Debian's wine has a loader for each processor: wine64, and wine32's, which is a 32-bit Linux
# program. Its `wine` command takes wine32's whenever that is installed, 64-bit programs too,
# which then fail where Linux runs no 32-bit programs. Here each program gets the loader of
# its own processor, and the prefix's own programs the 64-bit one.
loader_for() {
    local program="${1:-}" header
    if [ "$program" = i686 ]; then
        echo /usr/lib/wine/wine
        return
    fi
    if [ -f "$program" ]; then
        # A Windows program's header starts where the number at byte 60 says; its processor
        # follows the 4-byte signature there: 14c is x86, 32-bit.
        header=$(od -An -t u4 -j 60 -N 4 "$program" | tr -d ' ')
        if [ "$(od -An -t x2 -j $((header + 4)) -N 2 "$program" | tr -d ' ')" = 014c ]; then
            echo /usr/lib/wine/wine
            return
        fi
    fi
    echo /usr/lib/wine/wine64
}

if [ "${1:-}" = --can-run ]; then
    "$(loader_for "${2:-}")" --version >/dev/null 2>&1
    exit
fi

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
        "$(loader_for)" wineboot -i >/dev/null 2>&1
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
# A program that the program starts finds the loader of its own processor beside this one.
WINELOADER="$(loader_for "${1:-}")"
export WINELOADER
# On a loaded machine wine's first start of a program now and then ends at once with status 1
# and no output, before the program has run. Listing a program's tests changes nothing, so a
# listing that ends so is asked again, a few times, before it counts as failed.
for argument in "$@"; do
    [ "$argument" = --gtest_list_tests ] || continue
    listing="$(mktemp)"
    for try in 1 2 3 4; do
        status=0
        "$WINELOADER" "$@" >"$listing" || status=$?
        if [ "$status" -eq 0 ] && [ -s "$listing" ]; then
            break
        fi
        echo "wine-run.sh: listing the tests of $1 ended with status $status and" \
            "$(wc -c <"$listing") bytes of output (try $try of 4)" >&2
        sleep $((try * 5))
    done
    cat "$listing"
    rm -f "$listing"
    exit "$status"
done
exec "$WINELOADER" "$@"
