#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the clang-format that the code is formatted with: tools/clang-format.sh ARGUMENTS...
# Another major version formats some lines otherwise, so that a check with it would fail on
# code nobody changed. Where that version cannot be had, the check is left out with a line
# that says so, and nothing is formatted.
set -euo pipefail

# The one place that names the version.
version=14

for candidate in "clang-format-$version" clang-format; do
    command -v "$candidate" >/dev/null || continue
    if "$candidate" --version | grep -Eq "version $version\."; then
        exec "$candidate" "$@"
    fi
done
if command -v apt-get >/dev/null && [ "$(id -u)" -eq 0 ] &&
    apt-get install -y -q "clang-format-$version" >/dev/null 2>&1; then
    exec "clang-format-$version" "$@"
fi
echo "warning: clang-format $version is not to be had here, so the code's format is not checked" \
    "(another version would find lines to change in code nobody touched)" >&2
