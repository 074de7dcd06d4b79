#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the test suite of a Windows cross build under wine: tools/wine-test.sh BUILD_DIR
# [CTEST_ARGUMENTS...]. Every test program runs through tools/wine-run.sh, as an unprivileged
# user when this runs as root, in a wine prefix in BUILD_DIR/wine-home, made once. Another
# build's can be named in VARNHOLT_WINE_HOME: one 64-bit prefix runs 32-bit programs too.
set -euo pipefail

build="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
export VARNHOLT_WINE_HOME="${VARNHOLT_WINE_HOME:-$build/wine-home}"

# As root the programs run as an unprivileged user, who must be able to read them.
user="${VARNHOLT_WINE_USER:-nobody}"
if [ "$(id -u)" -eq 0 ] && ! runuser -u "$user" -- test -x "$build" 2>/dev/null; then
    echo "error: the Windows tests run as $user, who cannot enter $build (a folder above it is" >&2
    echo "private, as root's home is). Build them where $user can: make test-windows does so by" >&2
    echo "itself, in $(cd "$here/.." && bash tools/windows-build-dir.sh "$(basename "$build")")." >&2
    exit 1
fi

# Wine starts a 32-bit program through a loader that is a 32-bit Linux program (wine32's),
# which Linux runs only where its kernel has the 32-bit emulation on. Where it has not, such a
# build cannot be tested here, and says so.
if ! "$here/wine-run.sh" --can-run "$build/core_tests.exe"; then
    echo "warning: the tests of $build are not run: this machine cannot start the wine loader" >&2
    echo "for its programs (a 32-bit build needs wine32 and a kernel that runs 32-bit programs)." >&2
    exit 0
fi

# The prefix is made here, before the tests start, and one wine server serves them all. Its
# first program also starts wine's own background processes, which hold on to the output of
# that program: give them none of a test's, which ctest would wait for to the end.
"$here/wine-run.sh" --server-start
# shellcheck source=tools/virtual-display.sh
source "$here/virtual-display.sh"
stop() {
    "$here/wine-run.sh" --server-stop || true
    stop_virtual_display
}
trap stop EXIT
# The desktop program's tests open windows: without a display the whole run gets a virtual X
# server of its own.
if [ -z "${DISPLAY:-}" ] && [ -f "$build/win32_ui_tests.exe" ]; then
    start_virtual_display
fi
"$here/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1

cd "$build"
ctest --output-on-failure "$@"
