#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each fuzz target of a fuzz build for a while over a copy of its seed corpus, so that
# the inputs it finds never land in the checkout. Usage: fuzz/run.sh BUILD_DIR [SECONDS]
# An input that fails is kept in BUILD_DIR/fuzz-artifacts/ and fails the run.
# The seed is fixed (FUZZ_SEED, 1 unless set) so that a failed run can be run again as it was;
# give another, or 0 for a random one, to look further.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
seed=${FUZZ_SEED:-1}
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
work="$build/fuzz-work"
artifacts="$build/fuzz-artifacts"
rm -rf "$work"
mkdir -p "$work" "$artifacts"

# target, locale, share of the time in percent
runs=(
    "job_file_fuzz C 50"
    "name_order_fuzz C 17"
    "name_order_fuzz C.UTF-8 16"
    "name_order_fuzz en_US.UTF-8 17"
)

for run in "${runs[@]}"; do
    read -r target locale share <<<"$run"
    corpus="$work/$target"
    # The two name order runs share one corpus: what one locale finds seeds the other.
    if [ ! -d "$corpus" ]; then
        mkdir -p "$corpus"
        cp "$seeds/${target%_fuzz}/"* "$corpus/"
    fi
    time=$((seconds * 2 * share / 100))
    echo "== $target under $locale for ${time}s"
    log="$work/$target.$locale.log"
    if ! VARNHOLT_FUZZ_LOCALE=$locale LC_ALL=$locale "$build/fuzz/$target" "$corpus" \
        -max_total_time="$time" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -seed="$seed" \
        -artifact_prefix="$artifacts/$target-" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "FAILED: $target under $locale; the input is in $artifacts/" >&2
        exit 1
    fi
    grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)|^Done [0-9]+ runs' "$log" || true
done
