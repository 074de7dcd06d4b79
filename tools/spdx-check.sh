#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the source files that do not say their licence in their first three lines, one path a
# line, and fails when there is any:
#
#     spdx-check.sh [PATH...]
#
# PATH is a file or a folder of the repository; without any, the source folders and the
# top-level CMakeLists.txt. tools/spdx-add.sh adds the line to what this lists.
set -euo pipefail
cd "$(dirname "$0")/.."

line="SPDX-License-Identifier: GPL-3.0-or-later"
[ $# -gt 0 ] || set -- src tests bench fuzz tools cmake CMakeLists.txt

missing=0
while IFS= read -r -d '' file; do
    if ! head -n 3 "$file" | grep -qF "$line"; then
        echo "$file"
        missing=$((missing + 1))
    fi
done < <(find "$@" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' -o -name '*.py' \
    -o -name '*.sh' -o -name '*.cmake' -o -name CMakeLists.txt \) -print0 | sort -z)

if [ $missing -gt 0 ]; then
    echo "$missing files lack the line \"$line\" in their first 3 lines" \
        "(tools/spdx-add.sh adds it)" >&2
    exit 1
fi
