#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the folder that make test-windows builds in, given its name in the clone: build-win
# (64-bit) or build-win32 (32-bit). That folder it is, unless the clone lies where the tests'
# unprivileged user (tools/wine-run.sh) cannot enter, as a clone in root's home does. Then the
# build goes to a folder of its own under /var/tmp, one per clone and name, which that user
# can read.
set -euo pipefail

name="${1:-build-win}"
user="${VARNHOLT_WINE_USER:-nobody}"
if [ "$(id -u)" -ne 0 ] || runuser -u "$user" -- test -x "$PWD" 2>/dev/null; then
    echo "$name"
else
    echo "/var/tmp/varnholt-$name-$(printf %s "$PWD" | sha256sum | cut -c1-12)"
fi
