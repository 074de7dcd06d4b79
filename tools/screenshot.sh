#!/usr/bin/env bash
# Pictures of the desktop program as a virtual X server shows it: the main window, the add-job
# dialog and the about box, written as PNG files to the folder given (default: screenshots/).
# The program runs with settings of its own in a temporary folder; the user's are untouched.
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
