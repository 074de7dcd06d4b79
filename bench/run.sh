#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `varnholt-cli sync` against rsync and cp on the same machine and file system:
#   1. initial mirror of a tree of small files into an empty target (vs cp -a, rsync -a)
#   2. rescan of an already synced tree with nothing to do (vs rsync; find as a floor), and
#      the same rescan leaving out what 20 patterns name, none of which matches the tree
#   3. rescan after 1% of the files changed (vs rsync); the same change as a job's run, its
#      versions kept (30 days) against none kept (--keep-days 0), and a job's run with
#      nothing to do against the plain rescan of 2
#   4. one large file (vs plain cp, rsync)
#   5. peak memory for a single folder holding very many tiny files (initial and rescan)
# and prints the medians next to the goals. It only reports: a missed goal does not fail.
# bench/network.sh times the small-file scenarios onto an SFTP mount behind a set round trip.
#
# Run: `make bench`, or `bash bench/run.sh`. A quick trial:
#   BENCH_FILES=3000 BENCH_FOLDERS=150 BENCH_LARGE_MB=100 BENCH_FLAT_FILES=20000 BENCH_REPS=1 \
#       bash bench/run.sh
# Settings (environment):
#   VARNHOLT_CLI      binary to time; default: build it in Release into build-bench/
#   BENCH_DIR         work folder, all trees inside it (default bench/work, git-ignored)
#   BENCH_FILES       files in the tree (30000), BENCH_FOLDERS folders (1500)
#   BENCH_LARGE_MB    size of the large file in MiB (1024)
#   BENCH_FLAT_FILES  files in the single folder of scenario 5 (100000)
#   BENCH_CHANGE_PCT  share of files changed in scenario 3 (1)
#   BENCH_REPS        timed repetitions per tool, the median is reported (3)
#   BENCH_SEED        seed of the generated content (1)
#   BENCH_KEEP=1      keep the work folder afterwards
#
# The page cache cannot be dropped without root, so every scenario starts with an untimed
# warm-up run of each tool and all timings are warm-cache. `sync` runs before each timed
# command (outside the timing) so that writeback left over from one tool does not slow the next.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-$REPO/bench/work}
FILES=${BENCH_FILES:-30000}
FOLDERS=${BENCH_FOLDERS:-1500}
LARGE_MB=${BENCH_LARGE_MB:-1024}
FLAT_FILES=${BENCH_FLAT_FILES:-100000}
CHANGE_PCT=${BENCH_CHANGE_PCT:-1}
REPS=${BENCH_REPS:-3}
SEED=${BENCH_SEED:-1}
KEEP=${BENCH_KEEP:-0}
MAKE_TREE=(python3 "$REPO/bench/make_tree.py")
# shellcheck source=bench/common.sh
source "$REPO/bench/common.sh"

require_whole_numbers "$FILES" "$FOLDERS" "$LARGE_MB" "$FLAT_FILES" "$REPS" "$SEED"
((REPS >= 1)) || { echo "error: BENCH_REPS must be at least 1" >&2; exit 2; }

# ---------------------------------------------------------------- tools

install_missing() {
    want rsync rsync
    want /usr/bin/time time
    want python3 python3
    want_build_tools
    install_wanted
}

# ---------------------------------------------------------------- work folder

OWN=(src tgt large flat logs jobs excludes.txt) # everything this script makes inside BENCH_DIR

cleanup() {
    local status=$?
    if [[ $KEEP == 1 ]]; then
        log "kept the work folder: $BENCH_DIR"
    elif [[ -d $BENCH_DIR ]]; then
        local name
        for name in "${OWN[@]}"; do rm -rf "${BENCH_DIR:?}/$name"; done
        remove_bench_dir_if_made
    fi
    if ((status != 0)); then
        echo "error: the benchmark stopped early (exit $status); BENCH_KEEP=1 keeps its files" >&2
    fi
    exit "$status"
}

prepare_dir() {
    make_bench_dir
    local name
    for name in "${OWN[@]}"; do rm -rf "${BENCH_DIR:?}/$name"; done
    mkdir -p "$BENCH_DIR/logs"
    LOGS=$BENCH_DIR/logs

    # Three copies of the tree (source, varnholt's and rsync's target) and two of the
    # large file are on disk at once; 36 KiB per file allows for block rounding.
    require_space $(((FILES * 36 * 1024) * 3 + LARGE_MB * 1024 * 1024 * 2 + FLAT_FILES * 4096 * 3))
}

# ---------------------------------------------------------------- timing

# Same, for peak resident memory (KiB) as /usr/bin/time reports it; the wall time goes too.
measured() {
    local key=$1 logfile=$LOGS/$1.log
    shift
    sync
    if ! /usr/bin/time -f '%e %M' -o "$LOGS/$key.time" "$@" >"$logfile" 2>&1; then
        echo "error: '$*' failed; its output:" >&2
        tail -n 20 "$logfile" >&2
        return 1
    fi
    local seconds kib
    read -r seconds kib <"$LOGS/$key.time"
    TIMES[$key]+="$seconds "
    TIMES[$key.mem]+="$kib "
    if [[ $1 == "$CLI" ]]; then NOTE[$key]=$(head -n 1 "$logfile"); fi
}

# ---------------------------------------------------------------- scenarios

scenario_initial() {
    log "1. initial mirror: $FILES files (warm-up, then $REPS reps)"
    local rep
    for rep in warmup $(seq "$REPS"); do
        rm -rf "$BENCH_DIR/tgt"
        mkdir -p "$BENCH_DIR/tgt"
        if [[ $rep == warmup ]]; then
            warm "$SRC"
            untimed "$CLI" sync "$SRC" "$BENCH_DIR/tgt/v"
            check_same "the initial mirror" "$SRC" "$BENCH_DIR/tgt/v"
            untimed rsync -a --delete "$SRC/" "$BENCH_DIR/tgt/r/"
            untimed cp -a "$SRC" "$BENCH_DIR/tgt/c"
            continue
        fi
        # A fresh empty target for each tool; the removal stays outside the timing.
        timed initial.varnholt "$CLI" sync "$SRC" "$BENCH_DIR/tgt/v"
        timed initial.rsync rsync -a --delete "$SRC/" "$BENCH_DIR/tgt/r/"
        timed initial.cp cp -a "$SRC" "$BENCH_DIR/tgt/c"
    done
    # The last rep leaves tgt/v and tgt/r in sync for the rescans.
    rm -rf "$BENCH_DIR/tgt/c"
}

scenario_rescan() {
    log "2. no-change rescan (warm-up, then $REPS reps)"
    local v=$BENCH_DIR/tgt/v r=$BENCH_DIR/tgt/r rep excludes=$BENCH_DIR/excludes.txt
    # Names, endings, globs and patterns tied to a place, as users write them; the tree's
    # names (dNNNN/mNNNN/bNNNN/fNNNNNN.bin) match none of them, so both runs do the same work.
    printf '%s\n' '*.tmp' '*.swp' '*~' 'Thumbs.db' '.DS_Store' 'desktop.ini' 'node_modules/' \
        '__pycache__/' '*.pyc' '.cache/' '/Downloads/' '**/build/**' '*.iso' '*.vdi' '*.vmdk' \
        '[Tt]emp/' 'f*.part' 'd0001/m9999/' '*.[oa]' '!keep.tmp' >"$excludes"
    untimed "$CLI" sync "$SRC" "$v"
    untimed "$CLI" sync --exclude-from "$excludes" "$SRC" "$v"
    untimed rsync -a --delete "$SRC/" "$r/"
    untimed find "$SRC" "$v" -printf '%s %T@\n'
    for rep in $(seq "$REPS"); do
        timed rescan.varnholt "$CLI" sync "$SRC" "$v"
        timed rescan.excluded "$CLI" sync --exclude-from "$excludes" "$SRC" "$v"
        timed rescan.rsync rsync -a --delete "$SRC/" "$r/"
        # One thread listing both trees and reading each entry's size and mtime (which
        # forces a stat): about the least any tool that compares the trees must do.
        timed rescan.find find "$SRC" "$v" -printf '%s %T@\n'
    done
}

scenario_change() {
    log "3. ${CHANGE_PCT}% changed (each rep changes other files; both targets start in sync)"
    local v=$BENCH_DIR/tgt/v r=$BENCH_DIR/tgt/r rep changed
    for rep in $(seq "$REPS"); do
        changed=$("${MAKE_TREE[@]}" change "$SRC" "$CHANGE_PCT" "$((SEED * 1000 + rep))")
        CHANGED=$changed
        timed change.varnholt "$CLI" sync "$SRC" "$v"
        timed change.rsync rsync -a --delete "$SRC/" "$r/"
    done
    check_same "the ${CHANGE_PCT}% change" "$SRC" "$v"
}

# A job of each kind in a job list of its own: its versions kept for 30 days, or none.
job_cli() {
    local kind=$1
    shift
    XDG_CONFIG_HOME=$BENCH_DIR/jobs/$kind "$CLI" "$@"
}

scenario_versions() {
    log "3b. ${CHANGE_PCT}% changed, run as a job: versions kept and none (then nothing to do)"
    local kind days rep
    for kind in keep none; do
        days=30
        [[ $kind == none ]] && days=0
        mkdir -p "$BENCH_DIR/jobs/$kind"
        untimed job_cli "$kind" add "$SRC" "$BENCH_DIR/tgt/j$kind" --keep-days "$days"
        untimed job_cli "$kind" run
    done
    for rep in $(seq "$REPS"); do
        "${MAKE_TREE[@]}" change "$SRC" "$CHANGE_PCT" "$((SEED * 2000 + rep))" >/dev/null
        for kind in keep none; do
            untimed job_cli "$kind" force 1
            timed "versions.$kind" job_cli "$kind" run
        done
    done
    for rep in $(seq "$REPS"); do
        untimed job_cli keep force 1
        timed versions.unchanged job_cli keep run
    done
    check_same "the job's ${CHANGE_PCT}% change" "$SRC" "$BENCH_DIR/tgt/jkeep"
}

scenario_large() {
    log "4. one large file of $LARGE_MB MiB (warm-up, then $REPS reps)"
    local dir=$BENCH_DIR/large rep
    mkdir -p "$dir/src"
    "${MAKE_TREE[@]}" large "$dir/src/big.bin" "$LARGE_MB" "$SEED"
    for rep in warmup $(seq "$REPS"); do
        rm -rf "$dir/v" "$dir/r" "$dir/c"
        mkdir -p "$dir/c"
        if [[ $rep == warmup ]]; then
            warm "$dir/src"
            untimed "$CLI" sync "$dir/src" "$dir/v"
            check_same "the large-file copy" "$dir/src" "$dir/v"
            untimed cp "$dir/src/big.bin" "$dir/c/big.bin"
            untimed rsync -a --delete "$dir/src/" "$dir/r/"
            continue
        fi
        timed large.varnholt "$CLI" sync "$dir/src" "$dir/v"
        timed large.cp cp "$dir/src/big.bin" "$dir/c/big.bin"
        timed large.rsync rsync -a --delete "$dir/src/" "$dir/r/"
    done
    rm -rf "$dir"
}

scenario_flat() {
    log "5. $FLAT_FILES tiny files in one folder: peak memory (warm-up, then $REPS reps)"
    local dir=$BENCH_DIR/flat rep
    "${MAKE_TREE[@]}" flat "$dir/src" "$FLAT_FILES"
    for rep in warmup $(seq "$REPS"); do
        rm -rf "$dir/v" "$dir/r"
        if [[ $rep == warmup ]]; then
            untimed "$CLI" sync "$dir/src" "$dir/v"
            check_same "the single-folder mirror" "$dir/src" "$dir/v"
            untimed rsync -a --delete "$dir/src/" "$dir/r/"
            continue
        fi
        measured flat.initial.varnholt "$CLI" sync "$dir/src" "$dir/v"
        measured flat.initial.rsync rsync -a --delete "$dir/src/" "$dir/r/"
        measured flat.rescan.varnholt "$CLI" sync "$dir/src" "$dir/v"
        measured flat.rescan.rsync rsync -a --delete "$dir/src/" "$dir/r/"
    done
    rm -rf "$dir"
}

# ---------------------------------------------------------------- report

# Peak-memory row: varnholt against the absolute limit, rsync beside it for scale.
memory_row() {
    local label=$1 key=$2 refkey=$3 limit_mib=$4
    local mine theirs ratio verdict
    mine=$(median "${TIMES[$key.mem]}")
    theirs=$(median "${TIMES[$refkey.mem]}")
    ratio=$(awk -v a="$mine" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "n/a" }')
    verdict=$(awk -v a="$mine" -v l="$limit_mib" 'BEGIN { print (a / 1024 < l) ? "met" : "MISSED" }')
    # shellcheck disable=SC2059
    printf "$ROW_FORMAT" "$label" "$(awk -v k="$mine" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "rsync" \
        "$(awk -v k="$theirs" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "$ratio" "< $limit_mib MiB" "$verdict"
}

report() {
    echo
    echo "Varnholt benchmark: $(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?'), $("$CLI" --version)"
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM;" \
        "work folder $BENCH_DIR ($(df --output=fstype "$BENCH_DIR" | tail -n 1), all trees on this one file system)"
    echo "Tree: $TREE_INFO; large file $LARGE_MB MiB; single folder $FLAT_FILES files"
    echo "Warm cache: the page cache is not dropped (needs root); each scenario starts with an"
    echo "untimed warm-up run of every tool. Median of $REPS rep(s). Seconds are wall time."
    echo
    # shellcheck disable=SC2059
    printf "$ROW_FORMAT" "scenario" "varnholt" "ref" "ref value" "ratio" "goal" "result"
    printf '%.0s-' {1..100}
    echo
    row "1. initial mirror" initial.varnholt "cp -a" initial.cp 1.0
    row "1. initial mirror" initial.varnholt "rsync" initial.rsync ""
    row "2. no-change rescan" rescan.varnholt "rsync" rescan.rsync 0.7
    row "2. no-change rescan" rescan.varnholt "find" rescan.find ""
    row "2. rescan, 20 patterns" rescan.excluded "2. sync" rescan.varnholt 1.05
    row "3. ${CHANGE_PCT}% changed ($CHANGED files)" change.varnholt "rsync" change.rsync ""
    row "3. job run, versions kept" versions.keep "none kept" versions.none 1.1
    row "3. job run, nothing to do" versions.unchanged "2. sync" rescan.varnholt 1.1
    row "4. large file ($LARGE_MB MiB)" large.varnholt "cp" large.cp 1.1
    row "4. large file ($LARGE_MB MiB)" large.varnholt "rsync" large.rsync ""
    memory_row "5. peak memory, initial" flat.initial.varnholt flat.initial.rsync 64
    memory_row "5. peak memory, rescan" flat.rescan.varnholt flat.rescan.rsync 64
    row "5. single folder, initial (time)" flat.initial.varnholt "rsync" flat.initial.rsync ""
    row "5. single folder, rescan (time)" flat.rescan.varnholt "rsync" flat.rescan.rsync ""
    echo
    print_reps "Every rep (seconds; memory in KiB):"
    echo "Notes: rsync's memory is that of its largest process (it forks a receiver)."
    echo "The find floor lists both trees and stats every entry on one thread."
}

# ---------------------------------------------------------------- main

install_missing
find_cli
trap cleanup EXIT
prepare_dir
SRC=$BENCH_DIR/src
CHANGED=0

make_source_tree

scenario_initial
scenario_rescan
scenario_change
scenario_versions
rm -rf "$BENCH_DIR/tgt" # frees the space the large file needs
scenario_large
scenario_flat
report

if ((MISMATCH)); then
    echo "WARNING: a target did not match its source (see above); the timings are suspect." >&2
    exit 1
fi
