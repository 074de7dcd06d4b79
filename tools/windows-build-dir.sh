#!/usr/bin/env bash
# Prints the folder that make test-windows builds in: build-win in the clone, unless the clone
# lies where the tests' unprivileged user (tools/wine-run.sh) cannot enter, as a clone in
# root's home does. Then the build goes to a folder of its own under /var/tmp, one per clone,
# which that user can read.
set -euo pipefail

user="${VARNHOLT_WINE_USER:-nobody}"
if [ "$(id -u)" -ne 0 ] || runuser -u "$user" -- test -x "$PWD" 2>/dev/null; then
    echo build-win
else
    echo "/var/tmp/varnholt-build-win-$(printf %s "$PWD" | sha256sum | cut -c1-12)"
fi
