#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives each source file that tools/spdx-check.sh lists the licence line, as a comment of the
# file's own language, at its top or right after its #! line:
#
#     spdx-add.sh [PATH...]
#
# with the same PATH arguments as spdx-check.sh. A file keeps its mode; a file that has the line
# already is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."

# The whole script is read before it runs: it may be one of the files it writes.
main() {
    local line="SPDX-License-Identifier: GPL-3.0-or-later"
    local files=() file comment text
    while IFS= read -r file; do
        files+=("$file")
    done < <(bash tools/spdx-check.sh "$@" 2>/dev/null || true)

    for file in "${files[@]}"; do
        case "$file" in
        *.cpp | *.h | *.h.in) comment="// $line" ;;
        *) comment="# $line" ;;
        esac
        text="$(mktemp)"
        if head -n 1 "$file" | grep -q '^#!'; then
            { head -n 1 "$file"; echo "$comment"; tail -n +2 "$file"; } >"$text"
        else
            { echo "$comment"; cat "$file"; } >"$text"
        fi
        # Written over in place, so that the file keeps its mode and owner.
        cat "$text" >"$file"
        rm -f "$text"
        echo "$file"
    done
}
main "$@"; exit
