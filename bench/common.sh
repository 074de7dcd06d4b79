# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Pieces shared by the benchmark scripts (run.sh, network.sh); sourced, not run.
# The sourcing script sets REPO and, before it times anything, LOGS and CLI.

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }

# Stops with a message unless every argument is a whole number.
require_whole_numbers() {
    local number
    for number in "$@"; do
        [[ $number =~ ^[0-9]+$ ]] || { echo "error: '$number' is not a whole number" >&2; exit 2; }
    done
}

# ---------------------------------------------------------------- tools

MISSING=() # Debian packages to install before the benchmark can run

# want PROGRAM PACKAGE: notes PACKAGE when PROGRAM (a name in PATH, or an absolute path) is missing.
want() {
    if [[ $1 == /* ]]; then
        [[ -x $1 ]] && return 0
    else
        command -v "$1" >/dev/null && return 0
    fi
    [[ " ${MISSING[*]} " == *" $2 "* ]] || MISSING+=("$2")
}

# What building varnholt-cli needs, unless VARNHOLT_CLI names a ready binary.
want_build_tools() {
    [[ -n ${VARNHOLT_CLI:-} ]] && return 0
    want cmake cmake
    want ninja ninja-build
    want g++ g++
}

install_wanted() {
    ((${#MISSING[@]} == 0)) && return 0
    log "installing: ${MISSING[*]}"
    local sudo=""
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "error: need ${MISSING[*]} and cannot install them" >&2; exit 1; }
        sudo=sudo
    fi
    # apt's chatter goes to stderr so that stdout holds only the report.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${MISSING[@]}" >&2
}

find_cli() {
    if [[ -n ${VARNHOLT_CLI:-} ]]; then
        [[ -x $VARNHOLT_CLI ]] || { echo "error: VARNHOLT_CLI=$VARNHOLT_CLI is not an executable" >&2; exit 1; }
        CLI=$(cd "$(dirname "$VARNHOLT_CLI")" && pwd)/$(basename "$VARNHOLT_CLI")
        return
    fi
    log "building varnholt-cli (Release) in build-bench"
    cmake -S "$REPO" -B "$REPO/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DVARNHOLT_BUILD_TESTS=OFF >/dev/null
    ninja -C "$REPO/build-bench" varnholt-cli >/dev/null
    CLI=$REPO/build-bench/varnholt-cli
}

# ---------------------------------------------------------------- work folder

CREATED_DIR=0 # 1 when BENCH_DIR did not exist before, so that the cleanup removes it again

# Makes BENCH_DIR when it is missing and makes its path absolute.
make_bench_dir() {
    if [[ ! -d $BENCH_DIR ]]; then
        mkdir -p "$BENCH_DIR"
        CREATED_DIR=1
    fi
    BENCH_DIR=$(cd "$BENCH_DIR" && pwd)
}

remove_bench_dir_if_made() {
    if ((CREATED_DIR)); then rmdir "$BENCH_DIR" 2>/dev/null || true; fi
}

# Stops with a message when BENCH_DIR's file system has less than BYTES free.
require_space() {
    local need=$1 avail
    avail=$(df --output=avail -B1 "$BENCH_DIR" | tail -1 | tr -d ' ')
    if ((avail < need)); then
        echo "error: $BENCH_DIR has $((avail >> 20)) MiB free, the benchmark needs about $((need >> 20)) MiB" >&2
        exit 1
    fi
}

# ---------------------------------------------------------------- timing

declare -A TIMES # key -> space-separated seconds of each repetition
declare -A NOTE  # key -> varnholt's summary line of its last timed run

# Runs a command with output to a log and records its wall time under KEY.
timed() {
    local key=$1 logfile=$LOGS/$1.log
    shift
    sync
    local start end
    start=$(date +%s.%N)
    if ! "$@" >"$logfile" 2>&1; then
        echo "error: '$*' failed; its output:" >&2
        tail -n 20 "$logfile" >&2
        return 1
    fi
    end=$(date +%s.%N)
    TIMES[$key]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') "
    if [[ $1 == "$CLI" ]]; then NOTE[$key]=$(head -n 1 "$logfile"); fi
}

untimed() { "$@" >"$LOGS/warmup.log" 2>&1 || { tail -n 20 "$LOGS/warmup.log" >&2; return 1; }; }

median() {
    tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '
        { v[NR] = $1 }
        END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Reads every file once so the source starts in the page cache.
warm() { find "$@" -type f -exec cat {} + >/dev/null; }

# Both targets must equal the source, or the timings would compare different work.
check_same() {
    local what=$1 a=$2 b=$3
    if ! diff -rq -x .varnholt "$a" "$b" >"$LOGS/diff.log" 2>&1; then
        echo "WARNING: after $what, $b differs from $a:" >&2
        head -n 10 "$LOGS/diff.log" >&2
        MISMATCH=1
    fi
}
# shellcheck disable=SC2034 # read by the sourcing script
MISMATCH=0

# ---------------------------------------------------------------- report

# The sourcing script may set a wider format for longer labels after sourcing this file.
ROW_FORMAT='%-34s %11s   %-8s %11s %8s   %-9s %s\n'

# Prints one row: label, varnholt key, reference name and key, goal (max ratio, or empty).
row() {
    local label=$1 key=$2 ref=$3 refkey=$4 goal=$5
    local mine theirs ratio verdict=""
    mine=$(median "${TIMES[$key]}")
    theirs=$(median "${TIMES[$refkey]}")
    ratio=$(awk -v a="$mine" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "n/a" }')
    if [[ -n $goal ]]; then
        verdict=$(awk -v a="$mine" -v b="$theirs" -v g="$goal" \
            'BEGIN { print (b > 0 && a / b <= g) ? "met" : "MISSED" }')
        goal="<= ${goal}x"
    fi
    # shellcheck disable=SC2059
    printf "$ROW_FORMAT" "$label" "$(printf '%.3f s' "$mine")" "$ref" "$(printf '%.3f s' "$theirs")" \
        "$ratio" "$goal" "$verdict"
}

# Every rep of every key under the heading $1, and varnholt's summary line of its last timed
# run per key.
print_reps() {
    echo "$1"
    local key
    for key in $(printf '%s\n' "${!TIMES[@]}" | sort); do
        printf '  %-26s %s\n' "$key" "${TIMES[$key]}"
    done
    echo "varnholt-cli's summary of its last timed run:"
    for key in $(printf '%s\n' "${!NOTE[@]}" | sort); do
        printf '  %-26s %s\n' "$key" "${NOTE[$key]}"
    done
}

# The tree of small files in $SRC that the scenarios copy; TREE_INFO describes it for the report.
make_source_tree() {
    log "making the tree: $FILES files in $FOLDERS folders (seed $SEED)"
    TREE_INFO=$("${MAKE_TREE[@]}" tree "$SRC" "$FILES" "$FOLDERS" "$SEED")
    TREE_INFO="$TREE_INFO ($(du -sh "$SRC" | cut -f1) on disk)"
}
