#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `varnholt-cli sync` onto network mounts behind a set round trip, an SFTP mount (sshfs)
# and a Samba share mounted through smbnetfs, against the usual ways of copying to them:
#   1. initial mirror of a tree of small files into an empty target
#      (vs cp -a onto the mount, rsync -a onto the mount, and on SFTP rsync over its own ssh
#      connection)
#   2. rescan of an already synced tree with nothing to do
#      (vs the rsyncs; find over the source and the mounted target as a floor)
#   3. rescan after 1% of the files changed (vs the rsyncs)
# once for each round trip in BENCH_RTT_MS and each target in BENCH_TARGETS, and prints the
# medians, on SFTP next to the goals for the 1 ms round trip. It only reports: a missed goal
# does not fail.
#
# It needs root: it makes a network namespace with a veth pair (10.231.0.1/30 on the host's
# side, 10.231.0.2/30 inside), delays every packet on both ends of the pair by half the round
# trip (tc netem), starts an sshd inside the namespace that listens on 10.231.0.2 only and
# lets root in with a throw-away key, and mounts a folder of the work folder through it with
# sshfs (its caches at their defaults, as a user would mount it), afresh for each round trip.
# For Samba it starts an smbd of its own in the namespace (its configuration and state in the
# work folder, listening on 10.231.0.2 only, in a session of its own that it makes itself, as
# it ends its children by signalling its whole process group) that gives a folder of the work
# folder to guests, and mounts it with smbnetfs, whose configuration lies in a home folder of
# its own.
# Where the kernel has no netem (CONFIG_NET_SCH_NETEM), bench/delay_relay.py in the namespace
# holds back each direction of every connection to the servers by half the round trip
# instead, and the report says so. Nothing else on the network is used. Everything it made
# (mounts, servers, relays, namespace, veth pair, keys, trees) goes again when it ends, also
# when it is interrupted. Missing tools are installed with apt-get.
#
# Run: `make bench-network`, or `sudo bash bench/network.sh`. A quick trial:
#   BENCH_FILES=300 BENCH_FOLDERS=20 BENCH_REPS=1 sudo bash bench/network.sh
# Settings (environment):
#   VARNHOLT_CLI      binary to time; default: build it in Release into build-bench/
#   BENCH_DIR         work folder, everything inside BENCH_DIR/network (default bench/work)
#   BENCH_FILES       files in the tree (2000), BENCH_FOLDERS folders (100)
#   BENCH_RTT_MS      round trips to measure, in whole milliseconds ("1 10")
#   BENCH_TARGETS     the mounts to time onto, of sftp and samba ("sftp samba")
#   BENCH_CHANGE_PCT  share of files changed in scenario 3 (1)
#   BENCH_REPS        timed repetitions per tool, the median is reported (3)
#   BENCH_SEED        seed of the generated content (1)
#   BENCH_KEEP=1      keep the work folder afterwards (the mounts and the network go all the same)
#
# Each scenario starts with an untimed warm-up run of each tool, so the source is in the page
# cache and the server's side is warm too. Every initial mirror writes into a folder of a new
# name, and each timed rescan through the mount starts on a fresh mount (outside the timing),
# so that no tool finds what sshfs, smbnetfs or the kernel still cache of an earlier run: a
# backup that runs hours after the last one meets the same.
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin # ip, tc, sshd and smbd, also where root's PATH lacks them

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-$REPO/bench/work}
FILES=${BENCH_FILES:-2000}
FOLDERS=${BENCH_FOLDERS:-100}
read -r -a RTTS <<<"${BENCH_RTT_MS:-1 10}"
read -r -a BENCH_TARGETS <<<"${BENCH_TARGETS:-sftp samba}"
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
((${#BENCH_TARGETS[@]} >= 1)) || { echo "error: BENCH_TARGETS names no target" >&2; exit 2; }
for target in "${BENCH_TARGETS[@]}"; do
    [[ $target == sftp || $target == samba ]] ||
        { echo "error: BENCH_TARGETS: '$target' is neither sftp nor samba" >&2; exit 2; }
done
wants_target() { [[ " ${BENCH_TARGETS[*]} " == *" $1 "* ]]; }

# The namespace's network; a /30 holds just the two ends of the veth pair.
HOST_ADDR=10.231.0.1
NS_ADDR=10.231.0.2
NS=varnholt-bench-$$
HOST_VETH=vhb$$h # interface names have at most 15 characters
NS_VETH=vhb$$n
SSH_HOST=varnholt-bench # the server's name in the ssh configuration this script writes
RELAY_PORT=2222         # where the delay relay to the sshd listens, when there is no netem
SMB_RELAY_PORT=4450     # and the one to the smbd

ROW_FORMAT='%-34s %11s   %-13s %11s %8s   %-9s %s\n'

# ---------------------------------------------------------------- tools

require_root_and_tools() {
    want ip iproute2
    want tc iproute2
    want fusermount3 fuse3
    if wants_target sftp; then
        want sshd openssh-server
        want ssh openssh-client
        want ssh-keygen openssh-client
        want sshfs sshfs
    fi
    if wants_target samba; then
        want smbd samba
        want smbnetfs smbnetfs
    fi
    want rsync rsync
    want python3 python3
    want_build_tools
    if [[ $(id -u) -ne 0 ]]; then
        echo "error: bench/network.sh makes a network namespace, starts servers in it and mounts" >&2
        echo "them, which needs root: run it as root (sudo bash bench/network.sh)." >&2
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
    [[ -c /dev/fuse ]] || { echo "error: no /dev/fuse, so nothing can be mounted here" >&2; exit 1; }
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
SMBD_PID=""
SMBNETFS_PID=""
SMB_RELAY_PID=""
MOUNTED=0
SMB_MOUNTED=0
MADE_RUN_SSHD=0

cleanup() {
    local status=$?
    trap - EXIT INT TERM
    unmount_sftp
    unmount_samba
    stop_process "$RELAY_PID"
    stop_process "$SMB_RELAY_PID"
    stop_process "$SSHD_PID"
    stop_process "$SMBD_PID" # it ends its own children
    if ((MADE_NS)); then
        # The sessions the servers started (sftp-server, rsync, smbd's) live in the namespace too.
        local pid
        for pid in $(ip netns pids "$NS" 2>/dev/null); do stop_process "$pid"; done
        ip link del "$HOST_VETH" 2>/dev/null || true
        ip netns del "$NS" 2>/dev/null || true
    fi
    if ((MADE_RUN_SSHD)); then rmdir /run/sshd 2>/dev/null || true; fi
    if ((MADE_WORK)); then
        if mountpoint -q "$SFTP_MNT" || mountpoint -q "$SMB_MNT"; then
            echo "error: a mount in $WORK is still there; left $WORK in place" >&2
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

# Waits up to 10 s for CHECK (a command) to succeed while process PID runs; fails otherwise.
wait_until() {
    local pid=$1 i
    shift
    for ((i = 0; i < 100; ++i)); do
        "$@" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# ---------------------------------------------------------------- setup

prepare_work() {
    make_bench_dir
    WORK=$BENCH_DIR/network
    if [[ -e $WORK ]]; then
        local mnt
        for mnt in "$WORK/mnt" "$WORK/smb-mnt"; do
            mountpoint -q "$mnt" 2>/dev/null && { echo "error: $mnt is mounted (another run?)" >&2; exit 1; }
        done
        rm -rf --one-file-system "$WORK"
    fi
    KEYS=$WORK/keys
    LOGS=$WORK/logs
    SRC=$WORK/src
    SFTP_SERVED=$WORK/served # the folder the sshd gives out; every SFTP target lies in it
    SFTP_MNT=$WORK/mnt       # SFTP_SERVED as sshfs mounts it
    SMB_SERVED=$WORK/shared  # the folder the smbd shares
    SMB_MNT=$WORK/smb-mnt    # smbnetfs's mount; the share lies a server and a share below
    SAMBA=$WORK/samba        # smbd's configuration and state
    SMB_HOME=$WORK/smb-home  # smbnetfs's (and libsmbclient's) home with their configuration
    mkdir -p "$WORK"
    MADE_WORK=1
    mkdir -p "$KEYS" "$LOGS" "$SFTP_SERVED" "$SFTP_MNT" "$SMB_SERVED" "$SMB_MNT"
    chmod 700 "$KEYS"
    # The source, up to two reps of four targets per mount, and room for the rounding of blocks.
    require_space $((FILES * 36 * 1024 * (1 + 8 * ${#BENCH_TARGETS[@]})))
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
        NETEM=1
        PORT=22
        SMB_PORT=445
    else
        DELAY_BY="bench/delay_relay.py in the namespace (this kernel has no netem), half the round trip each way"
        NETEM=0
        PORT=$RELAY_PORT
        SMB_PORT=$SMB_RELAY_PORT
        log "this kernel has no netem: the delay comes from bench/delay_relay.py instead"
    fi
}

# Starts a delay relay in the namespace from LISTEN_PORT to TARGET_PORT, each way delayed by
# HALF_US microseconds; sets STARTED to its process id.
start_relay() {
    local listen_port=$1 target_port=$2 half_us=$3
    ip netns exec "$NS" python3 "$REPO/bench/delay_relay.py" "$NS_ADDR" "$listen_port" "$NS_ADDR" \
        "$target_port" "$(awk -v us="$half_us" 'BEGIN { print us / 1000 }')" 2>>"$LOGS/relay.log" &
    STARTED=$!
    if ! wait_until "$STARTED" bash -c ": </dev/tcp/$NS_ADDR/$listen_port"; then
        echo "error: the delay relay did not start; its log:" >&2
        cat "$LOGS/relay.log" >&2
        exit 1
    fi
}

# Sets the round trip to RTT ms: what leaves each end waits for half of it. netem's queue limit
# is raised so that it does not drop what is in flight on the longer delays.
set_round_trip() {
    local half_us=$(($1 * 500))
    if ((NETEM)); then
        tc qdisc replace dev "$HOST_VETH" root netem delay "${half_us}us" limit 100000
        ip netns exec "$NS" tc qdisc replace dev "$NS_VETH" root netem delay "${half_us}us" limit 100000
        return
    fi
    stop_process "$RELAY_PID"
    stop_process "$SMB_RELAY_PID"
    RELAY_PID="" SMB_RELAY_PID=""
    if wants_target sftp; then
        start_relay "$RELAY_PORT" 22 "$half_us"
        RELAY_PID=$STARTED
    fi
    if wants_target samba; then
        start_relay "$SMB_RELAY_PORT" 445 "$half_us"
        SMB_RELAY_PID=$STARTED
    fi
}

# The round trip as the mount sees it: a stat of a name that is not there is one request to
# the server and its answer. Median of 9, in ms.
measure_round_trip() {
    python3 - "$1" <<'PYTHON'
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
PYTHON
}

start_sshd() {
    log "starting sshd in the namespace on $NS_ADDR:22"
    ssh-keygen -q -t ed25519 -N "" -C varnholt-bench-host -f "$KEYS/host_key"
    ssh-keygen -q -t ed25519 -N "" -C varnholt-bench-user -f "$KEYS/user_key"
    cp "$KEYS/user_key.pub" "$KEYS/authorized_keys"
    cat >"$KEYS/sshd_config" <<CONFIG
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
CONFIG
    # What sshfs, ssh and rsync use to reach it; no other configuration is read.
    cat >"$KEYS/ssh_config" <<CONFIG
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
CONFIG
    if [[ ! -d /run/sshd ]]; then # sshd's empty folder for its unprivileged part
        mkdir -m 755 /run/sshd
        MADE_RUN_SSHD=1
    fi
    ip netns exec "$NS" "$(command -v sshd)" -D -e -f "$KEYS/sshd_config" 2>>"$LOGS/sshd.log" &
    SSHD_PID=$!
    if ! wait_until "$SSHD_PID" ssh -F "$KEYS/ssh_config" -p 22 "$SSH_HOST" true; then
        echo "error: sshd did not start; its log:" >&2
        cat "$LOGS/sshd.log" >&2
        exit 1
    fi
}

# A standalone smbd: every folder it keeps state in lies in the work folder, it listens on
# the namespace's address alone, gives one share to guests (as nobody, the guest account,
# whom the shared folder lets write) and neither browses nor prints.
start_smbd() {
    log "starting smbd in the namespace on $NS_ADDR:445"
    mkdir -p "$SAMBA/ncalrpc" "$SMB_HOME/.smb"
    chmod 777 "$SMB_SERVED"
    cat >"$SAMBA/smb.conf" <<CONFIG
[global]
server role = standalone server
smb ports = 445
interfaces = $NS_ADDR
bind interfaces only = yes
disable netbios = yes
map to guest = Bad User
guest account = nobody
lock directory = $SAMBA
state directory = $SAMBA
cache directory = $SAMBA
private dir = $SAMBA
pid directory = $SAMBA
ncalrpc dir = $SAMBA/ncalrpc
log file = $SAMBA/log.%m
log level = 1
load printers = no
printing = bsd
printcap name = /dev/null
disable spoolss = yes
[share]
path = $SMB_SERVED
guest ok = yes
guest only = yes
read only = no
CONFIG
    # smbnetfs reads its configuration, and libsmbclient its own, in the home folder it is
    # given: a guest of the share, no browsing of the network, no password store. Its values
    # stand bare (a quoted "false" leaves it hanging before it mounts), and its cache of
    # missing names stays on (without it, it hangs too).
    printf '[global]\nclient min protocol = SMB2\n' >"$SMB_HOME/.smb/smb.conf"
    printf 'smb_query_browsers false\nuse_libsecret false\nauth "guest" ""\n' >"$SMB_HOME/.smb/smbnetfs.conf"
    chmod 600 "$SMB_HOME/.smb/smbnetfs.conf" # it takes no password from a file others may read
    # Without --no-process-group: smbd then makes a session of its own, and it ends its
    # children by signalling its whole process group, which must not hold this script.
    ip netns exec "$NS" "$(command -v smbd)" --foreground --debug-stdout \
        --configfile="$SAMBA/smb.conf" >>"$LOGS/smbd.log" 2>&1 &
    SMBD_PID=$!
    if ! wait_until "$SMBD_PID" ip netns exec "$NS" bash -c ": </dev/tcp/$NS_ADDR/445"; then
        echo "error: smbd did not start; its log:" >&2
        cat "$LOGS/smbd.log" >&2
        exit 1
    fi
}

mount_sftp() {
    sshfs -f -F "$KEYS/ssh_config" "$SSH_HOST:$SFTP_SERVED" "$SFTP_MNT" 2>>"$LOGS/sshfs.log" &
    SSHFS_PID=$!
    MOUNTED=1
    if ! wait_until "$SSHFS_PID" mountpoint -q "$SFTP_MNT"; then
        echo "error: sshfs did not mount; its log:" >&2
        cat "$LOGS/sshfs.log" >&2
        [[ ! -f $LOGS/relay.log ]] || cat "$LOGS/relay.log" >&2
        exit 1
    fi
}

# smbnetfs shows every server below its mount, by address and port; it reaches the share at
# the first look into its folder, so the mount is ready once that folder can be used.
mount_samba() {
    HOME=$SMB_HOME smbnetfs "$SMB_MNT" -f >>"$LOGS/smbnetfs.log" 2>&1 &
    SMBNETFS_PID=$!
    SMB_MOUNTED=1
    if ! wait_until "$SMBNETFS_PID" mountpoint -q "$SMB_MNT" ||
        ! wait_until "$SMBNETFS_PID" test -r "$SHARE" -a -w "$SHARE" -a -x "$SHARE"; then
        echo "error: smbnetfs did not reach the share $SHARE; its log and smbd's:" >&2
        cat "$LOGS/smbnetfs.log" "$LOGS/smbd.log" >&2
        [[ ! -f $LOGS/relay.log ]] || cat "$LOGS/relay.log" >&2
        exit 1
    fi
}

# Unmounts MNT and ends the FUSE program PID that served it.
unmount_fuse() {
    fusermount3 -u "$1" 2>/dev/null || umount "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
    stop_process "$2"
}

unmount_sftp() {
    ((MOUNTED)) || return 0
    unmount_fuse "$SFTP_MNT" "$SSHFS_PID"
    SSHFS_PID=""
    MOUNTED=0
}

unmount_samba() {
    ((SMB_MOUNTED)) || return 0
    unmount_fuse "$SMB_MNT" "$SMBNETFS_PID"
    SMBNETFS_PID=""
    SMB_MOUNTED=0
}

# The mount of the current TARGET.
mount_served() { "mount_$TARGET"; }
unmount_served() { "unmount_$TARGET"; }
remount_served() {
    unmount_served
    mount_served
}

# Sets what the scenarios use for TARGET (sftp or samba): SERVED, the folder the server gives
# out, and SHARE, where that folder shows on the mount.
use_target() {
    TARGET=$1
    if [[ $TARGET == sftp ]]; then
        SERVED=$SFTP_SERVED
        SHARE=$SFTP_MNT
    else
        SERVED=$SMB_SERVED
        SHARE=$SMB_MNT/$NS_ADDR:$SMB_PORT/share
    fi
}

# ---------------------------------------------------------------- scenarios

RSYNC=(rsync -a --delete)

# Sets the targets of one rep of round trip RTT: V, C, R on the mount (varnholt, cp -a,
# rsync), S on the server for rsync over ssh; V_SERVED is V as the server sees it. K is the
# first part of the timing keys.
targets() {
    local name=$1.$2
    V=$SHARE/v.$name
    V_SERVED=$SERVED/v.$name
    C=$SHARE/c.$name
    R=$SHARE/r.$name
    S=$SERVED/s.$name
    K=$TARGET.$1
}

# rsync over its own ssh connection: the reference next to the SFTP mount only.
rsync_ssh() {
    [[ $TARGET == sftp ]] || return 0
    "${RSYNC[@]}" -e "ssh -F '$KEYS/ssh_config'" "$SRC/" "$SSH_HOST:$1/"
}
timed_rsync_ssh() {
    [[ $TARGET == sftp ]] || return 0
    timed "$1" rsync_ssh "$2"
}

scenario_initial() {
    local rtt=$1 rep previous=""
    log "$TARGET, $rtt ms: 1. initial mirror: $FILES files (warm-up, then $REPS reps)"
    for rep in warmup $(seq "$REPS"); do
        # The rep before is no longer needed; it goes on the server's side, outside the timing.
        [[ -n $previous ]] && rm -rf "$SERVED"/?."$rtt.$previous"
        previous=$rep
        targets "$rtt" "$rep"
        if [[ $rep == warmup ]]; then
            warm "$SRC"
            untimed "$CLI" sync "$SRC" "$V"
            check_same "the initial mirror at $rtt ms onto $TARGET" "$SRC" "$V_SERVED"
            untimed cp -a "$SRC" "$C"
            untimed "${RSYNC[@]}" "$SRC/" "$R/"
            untimed rsync_ssh "$S"
            continue
        fi
        timed "$K.initial.varnholt" "$CLI" sync "$SRC" "$V"
        timed "$K.initial.cp" cp -a "$SRC" "$C"
        timed "$K.initial.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed_rsync_ssh "$K.initial.rsync-ssh" "$S"
    done
    # The last rep leaves V, R and S in sync for the rescans.
}

scenario_rescan() {
    local rtt=$1 rep
    log "$TARGET, $rtt ms: 2. no-change rescan (warm-up, then $REPS reps)"
    untimed "$CLI" sync "$SRC" "$V"
    untimed "${RSYNC[@]}" "$SRC/" "$R/"
    untimed rsync_ssh "$S"
    untimed find "$SRC" "$V" -printf '%s %T@\n'
    for rep in $(seq "$REPS"); do
        remount_served
        timed "$K.rescan.varnholt" "$CLI" sync "$SRC" "$V"
        remount_served
        timed "$K.rescan.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed_rsync_ssh "$K.rescan.rsync-ssh" "$S"
        # Listing both trees and reading each entry's size and mtime, one after the other.
        remount_served
        timed "$K.rescan.find" find "$SRC" "$V" -printf '%s %T@\n'
    done
}

scenario_change() {
    local rtt=$1 rep
    log "$TARGET, $rtt ms: 3. ${CHANGE_PCT}% changed (each rep changes other files)"
    for rep in $(seq "$REPS"); do
        CHANGED=$("${MAKE_TREE[@]}" change "$SRC" "$CHANGE_PCT" "$((SEED * 1000 + rtt * 100 + rep))")
        remount_served
        timed "$K.change.varnholt" "$CLI" sync "$SRC" "$V"
        remount_served
        timed "$K.change.rsync" "${RSYNC[@]}" "$SRC/" "$R/"
        timed_rsync_ssh "$K.change.rsync-ssh" "$S"
    done
    check_same "the ${CHANGE_PCT}% change at $rtt ms onto $TARGET" "$SRC" "$V_SERVED"
}

run_target() {
    local rtt=$1
    use_target "$2"
    log "mounting the $TARGET server's folder $SERVED (on $SHARE)"
    mount_served
    MEASURED[$TARGET.$rtt]=$(measure_round_trip "$SHARE")
    log "round trip set to $rtt ms, measured on the $TARGET mount ${MEASURED[$TARGET.$rtt]} ms"
    scenario_initial "$rtt"
    scenario_rescan "$rtt"
    scenario_change "$rtt"
    unmount_served
    rm -rf "${SERVED:?}"/*
}

run_round_trip() {
    local rtt=$1 target
    set_round_trip "$rtt"
    for target in "${BENCH_TARGETS[@]}"; do run_target "$rtt" "$target"; done
}

# ---------------------------------------------------------------- report

report() {
    echo
    echo "Varnholt network benchmark: $(git -C "$REPO" rev-parse --short HEAD 2>/dev/null || echo '?'), $("$CLI" --version)"
    # awk reads what comes to its end, so that no program of a pipe ends early on a closed pipe.
    local versions
    versions=$(rsync --version | awk 'NR == 1 { print $1, $2, $3 }')
    if wants_target sftp; then
        versions+=", $(sshfs --version 2>&1 | awk 'tolower($1) == "sshfs" { print; exit }'), $(ssh -V 2>&1 | cut -d, -f1)"
    fi
    if wants_target samba; then
        versions+=", smbd $(smbd --version | awk '{ print $2 }'), smbnetfs $(dpkg-query -W -f '${Version}' smbnetfs 2>/dev/null || echo '?')"
    fi
    echo "Machine: $(nproc) cores, $(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM; $versions"
    echo "Tree: $TREE_INFO; the servers' folders lie on $(df --output=fstype "$WORK" | tail -n 1)"
    echo "Targets: servers in a network namespace; delay by $DELAY_BY."
    echo "Warm cache on both ends; each timed rescan through a mount on a fresh mount."
    echo "Median of $REPS rep(s); wall seconds."
    local target
    for target in "${BENCH_TARGETS[@]}"; do report_target "$target"; done
    echo
    print_reps "Every rep (seconds):"
    echo "Notes: rsync (mount) writes through the mount like cp -a and varnholt; rsync (ssh)"
    echo "talks to an rsync on the server over its own ssh connection. The find floor lists the"
    echo "source and the mounted target and reads each entry's size and mtime on one thread."
}

# The tables of one target, a table per round trip; the goals are the SFTP mount's.
report_target() {
    local target=$1 rtt goal_cp goal_ssh k what
    if [[ $target == sftp ]]; then what="sshfs mount of an sshd"; else what="smbnetfs mount of an smbd's guest share"; fi
    for rtt in "${RTTS[@]}"; do
        k=$target.$rtt
        goal_cp="" goal_ssh=""
        if [[ $target == sftp ]] && ((rtt == 1)); then goal_cp=0.35 goal_ssh=2; fi
        echo
        echo "$target ($what), round trip $rtt ms (a stat of a missing name on the mount took ${MEASURED[$k]} ms):"
        # shellcheck disable=SC2059
        printf "$ROW_FORMAT" "scenario" "varnholt" "ref" "ref value" "ratio" "goal" "result"
        printf '%.0s-' {1..100}
        echo
        row "1. initial mirror" "$k.initial.varnholt" "cp -a" "$k.initial.cp" "$goal_cp"
        if [[ $target == sftp ]]; then
            row "1. initial mirror" "$k.initial.varnholt" "rsync (ssh)" "$k.initial.rsync-ssh" "$goal_ssh"
        fi
        row "1. initial mirror" "$k.initial.varnholt" "rsync (mount)" "$k.initial.rsync" ""
        if [[ $target == sftp ]]; then
            row "2. no-change rescan" "$k.rescan.varnholt" "rsync (ssh)" "$k.rescan.rsync-ssh" ""
        fi
        row "2. no-change rescan" "$k.rescan.varnholt" "rsync (mount)" "$k.rescan.rsync" ""
        row "2. no-change rescan" "$k.rescan.varnholt" "find (mount)" "$k.rescan.find" ""
        if [[ $target == sftp ]]; then
            row "3. ${CHANGE_PCT}% changed ($CHANGED files)" "$k.change.varnholt" "rsync (ssh)" "$k.change.rsync-ssh" ""
        fi
        row "3. ${CHANGE_PCT}% changed ($CHANGED files)" "$k.change.varnholt" "rsync (mount)" "$k.change.rsync" ""
    done
}

# ---------------------------------------------------------------- main

require_root_and_tools
find_cli
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
prepare_work
declare -A MEASURED # target.round trip -> the round trip measured on its mount, ms
CHANGED=0

make_source_tree

make_network
if wants_target sftp; then start_sshd; fi
if wants_target samba; then start_smbd; fi
for rtt in "${RTTS[@]}"; do run_round_trip "$rtt"; done
report

if ((MISMATCH)); then
    echo "WARNING: a target did not match its source (see above); the timings are suspect." >&2
    exit 1
fi
