#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of the desktop program as a virtual X server shows it: the main window, the add-job
# dialog and the about box, light, dark and at twice the scale, written as PNG files to the
# folder given (default: screenshots/).
# The program runs with settings of its own in a temporary folder; the user's are untouched.
# Where the Windows cross build can be made, the Windows desktop program's windows follow,
# under wine (win32-*.png).
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-screenshots}")"
bash tools/install-deps.sh xvfb-run:xvfb xauth
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target ui_screenshot
mkdir -p "$out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" build/ui_screenshot "$out"
# Again at twice the scale, with settings of its own: the window must fit the screen.
mkdir -m 700 "$home/runtime-scaled"
XDG_CONFIG_HOME="$home/config-scaled" XDG_RUNTIME_DIR="$home/runtime-scaled" QT_QPA_PLATFORM=xcb \
    QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 1280x800x24" build/ui_screenshot "$out" scaled

# The Windows desktop program, under wine on a virtual X server of its own.
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || [ ! -x /usr/lib/wine/wine64 ]; then
    echo "No mingw-w64 cross compiler or wine (make test-windows installs them): no pictures of"
    echo "the Windows desktop program."
    exit 0
fi
win="$(realpath -m "$(bash tools/windows-build-dir.sh build-win)")"
cmake -S . -B "$win" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    >/dev/null
cmake --build "$win" -j "$(nproc)" --target win32_screenshot
# Written by the user wine runs as (tools/wine-run.sh), then made PNG files here.
shots="$(mktemp -d)"
chmod 777 "$shots"
# shellcheck source=tools/virtual-display.sh
source tools/virtual-display.sh
trap 'bash tools/wine-run.sh --server-stop || true; stop_virtual_display; rm -rf "$home" "$shots"' EXIT
start_virtual_display
export VARNHOLT_WINE_HOME="$win/wine-home"
bash tools/wine-run.sh --server-start
# Without a window manager on the virtual server, wine draws the windows' frames itself.
bash tools/wine-run.sh reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >/dev/null 2>&1 </dev/null
# Wine's drive Z: is the root of the Linux file system.
bash tools/wine-run.sh "$win/win32_screenshot.exe" "Z:${shots//\//\\}" </dev/null
# Again at 192 dots per inch (twice the scale), which wine takes from the LogPixels values; set
# back to 96 after, since the tests share this wine prefix.
set_dpi() {
    bash tools/wine-run.sh reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$1" /f >/dev/null 2>&1 </dev/null
    bash tools/wine-run.sh reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f \
        >/dev/null 2>&1 </dev/null
}
set_dpi 192
bash tools/wine-run.sh "$win/win32_screenshot.exe" "Z:${shots//\//\\}" scaled </dev/null || true
set_dpi 96
for bmp in "$shots"/*.bmp; do
    png="$out/$(basename "${bmp%.bmp}").png"
    python3 tools/bmp_to_png.py "$bmp" "$png"
    echo "$png"
done
