#!/usr/bin/env bash
# Times `varnholt-cli sync` onto an SFTP mount (sshfs) behind a network with a set round trip,
# against the usual ways of copying to such a server:
#   1. initial mirror of a tree of small files into an empty target
#      (vs cp -a onto the mount, rsync -a onto the mount, rsync over its own ssh connection)
#   2. rescan of an already synced tree with nothing to do
#      (vs both rsyncs; find over the source and the mounted target as a floor)
#   3. rescan after 1% of the files changed (vs both rsyncs)
# once for each round trip in BENCH_RTT_MS, and prints the medians next to the goals for the
# 1 ms round trip. It only reports: a missed goal does not fail.
#
# It needs root: it makes a network namespace with a veth pair (10.231.0.1/30 on the host's
# side, 10.231.0.2/30 inside), delays every packet on both ends of the pair by half the round
# trip (tc netem), starts an sshd inside the namespace that listens on 10.231.0.2 only and
# lets root in with a throw-away key, and mounts a folder of the work folder through it with
# sshfs (its caches at their defaults, as a user would mount it), afresh for each round trip.
# Where the kernel has no netem (CONFIG_NET_SCH_NETEM), bench/delay_relay.py in the namespace
# holds back each direction of every connection to the sshd by half the round trip instead,
# and the report says so. Nothing else on the network is used. Everything it made (mount,
# sshd, relay, namespace, veth pair, keys, trees) goes again when it ends, also when it is
# interrupted. Missing tools are installed with apt-get.
#
# Run: `make bench-network`, or `sudo bash bench/network.sh`. A quick trial:
#   BENCH_FILES=300 BENCH_FOLDERS=20 BENCH_REPS=1 sudo bash bench/network.sh
# Settings (environment):
#   VARNHOLT_CLI      binary to time; default: build it in Release into build-bench/
#   BENCH_DIR         work folder, everything inside BENCH_DIR/network (default bench/work)
#   BENCH_FILES       files in the tree (2000), BENCH_FOLDERS folders (100)
#   BENCH_RTT_MS      round trips to measure, in whole milliseconds ("1 10")
#   BENCH_CHANGE_PCT  share of files changed in scenario 3 (1)
#   BENCH_REPS        timed repetitions per tool, the median is reported (3)
#   BENCH_SEED        seed of the generated content (1)
#   BENCH_KEEP=1      keep the work folder afterwards (the mount and the network go all the same)
#
# Each scenario starts with an untimed warm-up run of each tool, so the source is in the page
# cache and the server's side is warm too. Every initial mirror writes into a folder of a new
# name, and each timed rescan through the mount starts on a fresh mount (outside the timing),
# so that no tool finds what sshfs or the kernel still cache of an earlier run: a backup that
# runs hours after the last one meets the same.
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin # ip, tc and sshd, also where root's PATH lacks them

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-$REPO/bench/work}
FILES=${BENCH_FILES:-2000}
FOLDERS=${BENCH_FOLDERS:-100}
read -r -a RTTS <<<"${BENCH_RTT_MS:-1 10}"
CHANGE_PCT=${BENCH_CHANGE_PCT:-1}
REPS=${BENCH_REPS:-3}
SEED=${BENCH_SEED:-1}
KEEP=${BENCH_KEEP:-0}
MAKE_TREE=(python3 "$REPO/bench/make_tree.py")
# shellcheck source=bench/common.sh
source "$REPO/bench/common.sh"

require_whole_numbers "$FILES" "$FOLDERS" "$REPS" "$SEED" "${RTTS[@]}"
((REPS >= 1)) || { echo "error: BENCH_REPS must be at least 1" >&2; exit 2; }
((${#RTTS[@]} >= 1)) || { echo "error: BENCH_RTT_MS names no round trip" >&2; exit 2; }

# The namespace's network; a /30 holds just the two ends of the veth pair.
HOST_ADDR=10.231.0.1
NS_ADDR=10.231.0.2
NS=varnholt-bench-$$
HOST_VETH=vhb$$h # interface names have at most 15 characters
NS_VETH=vhb$$n
SSH_HOST=varnholt-bench # the server's name in the ssh configuration this script writes
RELAY_PORT=2222         # where the delay relay listens, when there is no netem

ROW_FORMAT='%-34s %11s   %-13s %11s %8s   %-9s %s\n'

# ---------------------------------------------------------------- tools

require_root_and_tools() {
    want ip iproute2
    want tc iproute2
    want sshd openssh-server
    want ssh openssh-client
    want ssh-keygen openssh-client
    want sshfs sshfs
    want fusermount3 fuse3
    want rsync rsync
    want python3 python3
    want_build_tools
    if [[ $(id -u) -ne 0 ]]; then
        echo "error: bench/network.sh makes a network namespace, starts an sshd and mounts with" >&2
        echo "sshfs, which needs root: run it as root (sudo bash bench/network.sh)." >&2
        if ((${#MISSING[@]})); then
            echo "It also needs these Debian packages: ${MISSING[*]}" >&2
        fi
        exit 1
    fi
    if ((${#MISSING[@]})) && ! command -v apt-get >/dev/null; then
        echo "error: missing ${MISSING[*]} (Debian package names) and no apt-get to install them" >&2
        exit 1
    fi
    install_wanted || {
        echo "error: could not install ${MISSING[*]}; apt-get install them and run again" >&2
        exit 1
    }
    [[ -c /dev/fuse ]] || { echo "error: no /dev/fuse, so sshfs cannot mount here" >&2; exit 1; }
    if ip -4 -o addr show | grep -qE " (${HOST_ADDR//./\\.}|${NS_ADDR//./\\.})/"; then
        echo "error: $HOST_ADDR or $NS_ADDR is already in use on this machine" >&2
        exit 1
    fi
}

# ---------------------------------------------------------------- cleanup

# What this script made so far; the cleanup undoes exactly that.
MADE_WORK=0
MADE_NS=0
SSHD_PID=""
SSHFS_PID=""
RELAY_PID=""
MOUNTED=0
MADE_RUN_SSHD=0

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    unmount_served
    stop_process "$RELAY_PID"
    stop_process "$SSHD_PID"
    if ((MADE_NS)); then
        # The sessions the sshd started (sftp-server, rsync) live in the namespace too.
        local pid
        for pid in $(ip netns pids "$NS" 2>/dev/null); do stop_process "$pid"; done
        ip link del "$HOST_VETH" 2>/dev/null || true
        ip netns del "$NS" 2>/dev/null || true
    fi
    if ((MADE_RUN_SSHD)); then rmdir /run/sshd 2>/dev/null || true; fi
    if ((MADE_WORK)); then
        if mountpoint -q "$MNT"; then
            echo "error: $MNT is still mounted; left $WORK in place" >&2
        elif [[ $KEEP == 1 ]]; then
            log "kept the work folder: $WORK"
        else
            rm -rf --one-file-system "$WORK"
            remove_bench_dir_if_made
        fi
    fi
    if ((status != 0)); then
        echo "error: the benchmark stopped early (exit $status); BENCH_KEEP=1 keeps its files" >&2
    fi
    exit "$status"
}

# Ends one process this script started (by its id) and waits for it, if it still runs.
stop_process() {
    local pid=$1
    [[ -n $pid ]] || return 0
    kill "$pid" 2>/dev/null || return 0
    local i
    for ((i = 0; i < 50; ++i)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

# ---------------------------------------------------------------- setup

prepare_work() {
    make_bench_dir
    WORK=$BENCH_DIR/network
    if [[ -e $WORK ]]; then
        mountpoint -q "$WORK/mnt" 2>/dev/null && { echo "error: $WORK/mnt is mounted (another run?)" >&2; exit 1; }
        rm -rf --one-file-system "$WORK"
    fi
    KEYS=$WORK/keys
    LOGS=$WORK/logs
    SRC=$WORK/src
    SERVED=$WORK/served # the folder the server gives out; every target lies in it
    MNT=$WORK/mnt       # SERVED as sshfs mounts it
    mkdir -p "$WORK"
    MADE_WORK=1
    mkdir -p "$KEYS" "$LOGS" "$SERVED" "$MNT"
    chmod 700 "$KEYS"
    # The source, up to two reps of four targets, and room for the rounding of blocks.
    require_space $((FILES * 36 * 1024 * 9))
}

make_network() {
    log "making the network namespace $NS ($HOST_ADDR on the host's side, $NS_ADDR inside)"
    ip netns add "$NS" || { echo "error: cannot make a network namespace here" >&2; exit 1; }
    MADE_NS=1
    ip link add "$HOST_VETH" type veth peer name "$NS_VETH" netns "$NS"
    ip addr add "$HOST_ADDR/30" dev "$HOST_VETH"
    ip link set "$HOST_VETH" up
    ip netns exec "$NS" ip addr add "$NS_ADDR/30" dev "$NS_VETH"
    ip netns exec "$NS" ip link set "$NS_VETH" up
    ip netns exec "$NS" ip link set lo up
    if tc qdisc add dev "$HOST_VETH" root netem delay 0us 2>/dev/null; then
        DELAY_BY="tc netem, half the round trip on each end of the veth pair"
        PORT=22
    else
        DELAY_BY="bench/delay_relay.py in the namespace (this kernel has no netem), half the round trip each way"
        PORT=$RELAY_PORT
        log "this kernel has no netem: the delay comes from bench/delay_relay.py instead"
    fi
}

# Sets the round trip to RTT ms: what leaves each end waits for half of it. netem's queue limit
# is raised so that it does not drop what is in flight on the longer delays.
set_round_trip() {
    local half_us=$(($1 * 500))
    if ((PORT == 22)); then
        tc qdisc replace dev "$HOST_VETH" root netem delay "${half_us}us" limit 100000
        ip netns exec "$NS" tc qdisc replace dev "$NS_VETH" root netem delay "${half_us}us" limit 100000
        return
    fi
    stop_process "$RELAY_PID"
    ip netns exec "$NS" python3 "$REPO/bench/delay_relay.py" "$NS_ADDR" "$RELAY_PORT" "$NS_ADDR" 22 \
        "$(awk -v us="$half_us" 'BEGIN { print us / 1000 }')" 2>>"$LOGS/relay.log" &
    RELAY_PID=$!
    local i
    for ((i = 0; i < 100; ++i)); do
        if (: <"/dev/tcp/$NS_ADDR/$RELAY_PORT") 2>/dev/null; then return 0; fi
        sleep 0.1
    done
    echo "error: the delay relay did not start; its log:" >&2
    cat "$LOGS/relay.log" >&2
    exit 1
}

# The round trip as the mount sees it: a stat of a name that is not there is one SFTP request
# and its answer. Median of 9, in ms.
measure_round_trip() {
    python3 - "$MNT" <<'EOF'
import os, statistics, sys, time
times = []
for i in range(9):
    start = time.perf_counter()
    try:
        os.stat(os.path.join(sys.argv[1], f".round-trip-probe-{os.getpid()}-{i}"))
    except FileNotFoundError:
        pass
    times.append(time.perf_counter() - start)
print(f"{statistics.median(times) * 1000:.2f}")
EOF
}

start_server() {
    log "starting sshd in the namespace on $NS_ADDR:22"
    ssh-keygen -q -t ed25519 -N "" -C varnholt-bench-host -f "$KEYS/host_key"
    ssh-keygen -q -t ed25519 -N "" -C varnholt-bench-user -f "$KEYS/user_key"
    cp "$KEYS/user_key.pub" "$KEYS/authorized_keys"
    cat >"$KEYS/sshd_config" <<EOF
ListenAddress $NS_ADDR
Port 22
HostKey "$KEYS/host_key"
AuthorizedKeysFile "$KEYS/authorized_keys"
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
PidFile none
PasswordAuthentication no
KbdInteractiveAuthentication no
Subsystem sftp internal-sftp
LogLevel ERROR
EOF
    # What sshfs, ssh and rsync use to reach it; no other configuration is read.
    cat >"$KEYS/ssh_config" <<EOF
Host $SSH_HOST
    HostName $NS_ADDR
    Port $PORT
    User root
    IdentityFile "$KEYS/user_key"
    IdentitiesOnly yes
    StrictHostKeyChecking no
    UserKnownHostsFile /dev/null
    BatchMode yes
    LogLevel ERROR
EOF
    if [[ ! -d /run/sshd ]]; then # sshd's empty folder for its unprivileged part
        mkdir -m 755 /run/sshd
        MADE_RUN_SSHD=1
    fi
    ip netns exec "$NS" "$(command -v sshd)" -D -e -f "$KEYS/sshd_config" 2>>"$LOGS/sshd.log" &
    SSHD_PID=$!
    local i
    for ((i = 0; i < 100; ++i)); do
        if ssh -F "$KEYS/ssh_config" -p 22 "$SSH_HOST" true 2>/dev/null; then return 0; fi
        kill -0 "$SSHD_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "error: sshd did not start; its log:" >&2
    cat "$LOGS/sshd.log" >&2
    exit 1
}

mount_served() {
    sshfs -f -F "$KEYS/ssh_config" "$SSH_HOST:$SERVED" "$MNT" 2>>"$LOGS/sshfs.log" &
    SSHFS_PID=$!
    MOUNTED=1
    local i
    for ((i = 0; i < 100; ++i)); do
        mountpoint -q "$MNT" && return 0
        kill -0 "$SSHFS_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "error: sshfs did not mount; its log:" >&2
    cat "$LOGS/sshfs.log" >&2
    [[ ! -f $LOGS/relay.log ]] || cat "$LOGS/relay.log" >&2
    exit 1
}

unmount_served() {
    ((MOUNTED)) || return 0
    fusermount3 -u "$MNT" 2>/dev/null || umount -l "$MNT" 2>/dev/null || true
    stop_process "$SSHFS_PID"
    SSHFS_PID=""
    MOUNTED=0
}

remount_served() {
    unmount_served
    mount_served
}

# ---------------------------------------------------------------- scenarios

RSYNC=(rsync -a --delete)

# Sets the targets of one rep of round trip RTT: V, C, R on the mount (varnholt, cp -a,
# rsync), S on the server for rsync over ssh; V_SERVED is V as the server sees it.
targets() {
    local name=$1.$2
    V=$MNT/v.$name
    V_SERVED=$SERVED/v.$name
    C=$MNT/c.$name
    R=$MNT/r.$name
    S=$SERVED/s.$name
}

rsync_ssh() { "${RSYNC[@]}" -e "ssh -F '$KEYS/ssh_config'" "$SRC/" "$SSH_HOST:$1/"; }

scenario_initial() {
    local rtt=$1 rep previous=""
    log "$rtt ms: 1. initial mirror: $FILES files (warm-up, then $REPS reps)"
    for rep in warmup $(seq "$REPS"); do
        # The rep before is no longer needed; it goes on the server's side, outside the timing.
        [[ -n $previous ]] && rm -rf "$SERVED"/?."$rtt.$previous"
        previous=$rep
        targets "$rtt" "$rep"
        if [[ $rep == warmup ]]; then
            warm "$SRC"
            untimed "$CLI" sync "$SRC" "$V"
            check_same "the initial mirror at $rtt ms" "$SRC" "$V_SERVED"
            untimed cp -a "$SRC" "$C"
            untimed "${RSYNC[@]}" "$SRC/" "$R/"
            untimed rsync_ssh "$S"
            continue
        fi
        timed "$rtt.initial.varnholt" "$CLI" sync "$SRC" "$V"
        timed "$rtt.initial.cp" cp -a "$SRC" "$C"
        timed "$rtt.initial.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed "$rtt.initial.rsync-ssh" rsync_ssh "$S"
    done
    # The last rep leaves V, R and S in sync for the rescans.
}

scenario_rescan() {
    local rtt=$1 rep
    log "$rtt ms: 2. no-change rescan (warm-up, then $REPS reps)"
    untimed "$CLI" sync "$SRC" "$V"
    untimed "${RSYNC[@]}" "$SRC/" "$R/"
    untimed rsync_ssh "$S"
    untimed find "$SRC" "$V" -printf '%s %T@\n'
    for rep in $(seq "$REPS"); do
        remount_served
        timed "$rtt.rescan.varnholt" "$CLI" sync "$SRC" "$V"
        remount_served
        timed "$rtt.rescan.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed "$rtt.rescan.rsync-ssh" rsync_ssh "$S"
        # Listing both trees and reading each entry's size and mtime, one after the other.
        remount_served
        timed "$rtt.rescan.find" find "$SRC" "$V" -printf '%s %T@\n'
    done
}

scenario_change() {
    local rtt=$1 rep
    log "$rtt ms: 3. ${CHANGE_PCT}% changed (each rep changes other files)"
    for rep in $(seq "$REPS"); do
        CHANGED=$("${MAKE_TREE[@]}" change "$SRC" "$CHANGE_PCT" "$((SEED * 1000 + rtt * 100 + rep))")
        remount_served
        timed "$rtt.change.varnholt" "$CLI" sync "$SRC" "$V"
        remount_served
        timed "$rtt.change.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed "$rtt.change.rsync-ssh" rsync_ssh "$S"
    done
    check_same "the ${CHANGE_PCT}% change at $rtt ms" "$SRC" "$V_SERVED"
}

run_round_trip() {
    local rtt=$1
    set_round_trip "$rtt"
    log "mounting $SSH_HOST:$SERVED on $MNT with sshfs"
    mount_served
    MEASURED[$rtt]=$(measure_round_trip)
    log "round trip set to $rtt ms, measured on the mount ${MEASURED[$rtt]} ms"
    scenario_initial "$rtt"
    scenario_rescan "$rtt"
    scenario_change "$rtt"
    unmount_served
    rm -rf "${SERVED:?}"/*
}

# ---------------------------------------------------------------- report

report() {
    echo
    echo "Varnholt network benchmark: $(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?'), $("$CLI" --version)"
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM;" \
        "$(sshfs --version 2>&1 | grep -i '^sshfs' | head -n 1), $(ssh -V 2>&1 | cut -d, -f1), $(rsync --version | head -n 1 | awk '{ print $1, $2, $3 }')"
    echo "Tree: $TREE_INFO; the server's folder lies on $(df --output=fstype "$SERVED" | tail -n 1)"
    echo "Target: sshfs mount of an sshd in a network namespace; delay by $DELAY_BY."
    echo "Warm cache on both ends; each timed rescan through the mount on a fresh mount."
    echo "Median of $REPS rep(s); wall seconds."
    local rtt goal_cp goal_ssh
    for rtt in "${RTTS[@]}"; do
        goal_cp="" goal_ssh=""
        if ((rtt == 1)); then goal_cp=0.35 goal_ssh=2; fi
        echo
        echo "Round trip $rtt ms (a stat of a missing name on the mount took ${MEASURED[$rtt]} ms):"
        # shellcheck disable=SC2059
        printf "$ROW_FORMAT" "scenario" "varnholt" "ref" "ref value" "ratio" "goal" "result"
        printf '%.0s-' {1..100}
        echo
        row "1. initial mirror" "$rtt.initial.varnholt" "cp -a" "$rtt.initial.cp" "$goal_cp"
        row "1. initial mirror" "$rtt.initial.varnholt" "rsync (ssh)" "$rtt.initial.rsync-ssh" "$goal_ssh"
        row "1. initial mirror" "$rtt.initial.varnholt" "rsync (mount)" "$rtt.initial.rsync" ""
        row "2. no-change rescan" "$rtt.rescan.varnholt" "rsync (ssh)" "$rtt.rescan.rsync-ssh" ""
        row "2. no-change rescan" "$rtt.rescan.varnholt" "rsync (mount)" "$rtt.rescan.rsync" ""
        row "2. no-change rescan" "$rtt.rescan.varnholt" "find (mount)" "$rtt.rescan.find" ""
        row "3. ${CHANGE_PCT}% changed ($CHANGED files)" "$rtt.change.varnholt" "rsync (ssh)" "$rtt.change.rsync-ssh" ""
        row "3. ${CHANGE_PCT}% changed ($CHANGED files)" "$rtt.change.varnholt" "rsync (mount)" "$rtt.change.rsync" ""
    done
    echo
    print_reps "Every rep (seconds):"
    echo "Notes: rsync (mount) writes through the sshfs mount like cp -a and varnholt; rsync (ssh)"
    echo "talks to an rsync on the server over its own ssh connection. The find floor lists the"
    echo "source and the mounted target and reads each entry's size and mtime on one thread."
}

# ---------------------------------------------------------------- main

require_root_and_tools
find_cli
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
prepare_work
declare -A MEASURED # round trip -> the round trip measured on the network, ms
CHANGED=0

make_source_tree

make_network
start_server
for rtt in "${RTTS[@]}"; do run_round_trip "$rtt"; done
report

if ((MISMATCH)); then
    echo "WARNING: a target did not match its source (see above); the timings are suspect." >&2
    exit 1
fi
