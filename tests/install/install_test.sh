#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built programs into a temporary prefix (`cmake --install`), builds the Debian
# package (CPack) and unpacks it into a throw-away root (`dpkg-deb -x`), and checks in each what
# the system finds there: both programs, the menu entry (desktop-file-validate), the icon at each
# size, the AppStream entry (appstreamcli), the manual pages (compressed as Debian ships them;
# they render, with every item of the programs' --help texts), the user unit and the copyright
# file; that the installed daemon ends cleanly on SIGTERM; that the desktop program, started
# from its installed place, writes that place into its logon entry; and of the package its
# changelog and, where lintian and hardening-check are installed, that lintian finds no error
# and no warning and that its programs are built hardened.
#
#     install_test.sh BUILD_DIR APP_ID
set -euo pipefail

build="$(cd "$1" && pwd)"
app_id="$2"
missing=()
for command in dpkg-deb dpkg-shlibdeps desktop-file-validate man xmllint cpack appstreamcli; do
    command -v "$command" >/dev/null || missing+=("$command")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: missing ${missing[*]} (tools/install-deps.sh installs them)"
    exit 77
fi

work="$(mktemp -d)"
cleanup() {
    jobs -p | xargs -r kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# wait_for CONDITION...: true once the command succeeds, false when it never does.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# check_png FILE SIZE: a PNG image of SIZE x SIZE pixels (the width and height of its header).
check_png() {
    local header
    header="$(od -An -tx1 -N24 "$1" | tr -d ' \n')"
    [ "${header:0:16}" = 89504e470d0a1a0a ] || { fail "$1 is not a PNG image"; return; }
    [ $((16#${header:32:8})) -eq "$2" ] && [ $((16#${header:40:8})) -eq "$2" ] ||
        fail "$1 is not $2 x $2 pixels"
}

# check_gzip FILE: compressed with gzip -n, which keeps neither the file's name nor its time, so
# that each build makes the same bytes.
check_gzip() {
    local header
    header="$(od -An -tx1 -N8 "$1" | tr -d ' \n')"
    [ "${header:0:6}" = 1f8b08 ] || { fail "$1 is not compressed with gzip"; return; }
    [ $((16#${header:6:2} & 8)) -eq 0 ] || fail "$1 keeps the name of the file compressed"
    [ "${header:8:8}" = 00000000 ] || fail "$1 keeps the time of the file compressed"
}

# check_page PAGE PROGRAM: the page renders without a warning and holds each item of
# `PROGRAM --help` (the lines indented by two blanks, up to two blanks in a row).
check_page() {
    local text="$work/page.txt"
    MANWIDTH=80 man -l "$1" >"$text" 2>"$work/page.err" || fail "man -l $1 fails"
    [ -s "$work/page.err" ] && fail "man -l $1 warns: $(cat "$work/page.err")"
    grep -q "^NAME" "$text" || fail "$1 has no NAME section"
    local items=0
    while IFS= read -r item; do
        items=$((items + 1))
        grep -qF -- "$item" "$text" || fail "$1 lacks the --help item '$item'"
    done < <("$2" --help | sed -n 's/^  \([^ ].*\)/\1/p' | sed 's/  .*//')
    [ $items -gt 0 ] || fail "$2 --help has no items"
}

# check_tree ROOT PREFIX: the files installed below ROOT for PREFIX, which they name.
check_tree() {
    local root="$1" prefix="$2"
    local base="$root$prefix"
    for program in varnholt varnholt-cli; do
        [ -x "$base/bin/$program" ] || fail "no program $prefix/bin/$program"
        check_gzip "$base/share/man/man1/$program.1.gz"
        check_page "$base/share/man/man1/$program.1.gz" "$base/bin/$program"
    done
    for size in 16 32 48 64 128 256; do
        check_png "$base/share/icons/hicolor/${size}x$size/apps/$app_id.png" "$size"
    done
    xmllint --noout "$base/share/icons/hicolor/scalable/apps/$app_id.svg" ||
        fail "the SVG icon is not well-formed"
    appstreamcli validate --no-net "$base/share/metainfo/$app_id.metainfo.xml" ||
        fail "appstreamcli validate $base/share/metainfo/$app_id.metainfo.xml"
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
        "$base/share/doc/varnholt/copyright" || fail "no machine-readable copyright file"

    local entry="$base/share/applications/$app_id.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
    grep -qx "Exec=$prefix/bin/varnholt" "$entry" ||
        fail "$entry does not start $prefix/bin/varnholt"
    grep -qx "Icon=$app_id" "$entry" || fail "$entry does not name the icon $app_id"

    local unit="$base/lib/systemd/user/varnholt-cli.service"
    for line in "ExecStart=$prefix/bin/varnholt-cli daemon" Restart=on-failure \
        WantedBy=default.target; do
        grep -qx "$line" "$unit" || fail "$unit lacks $line"
    done
}

echo "== cmake --install into a temporary prefix"
prefix="$work/prefix"
# As a component, so that the user's own install_manifest.txt stays as it is.
cmake --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install"; }
check_tree "" "$prefix"

echo "== The installed daemon ends cleanly on SIGTERM"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
"$prefix/bin/varnholt-cli" daemon >"$work/daemon.log" 2>&1 &
daemon=$!
wait_for grep -q "Varnholt is running" "$work/daemon.log" || fail "the daemon did not start"
kill -TERM $daemon || true
status=0
wait $daemon || status=$?
[ $status -eq 0 ] || fail "the daemon ended with status $status on SIGTERM"
grep -q "Stopped; the job list is saved." "$work/daemon.log" ||
    fail "the daemon did not save on SIGTERM: $(cat "$work/daemon.log")"

echo "== The installed desktop program names its installed path in its logon entry"
logon="$XDG_CONFIG_HOME/autostart/Varnholt.desktop"
QT_QPA_PLATFORM=offscreen "$prefix/bin/varnholt" --autostart >"$work/desktop.log" 2>&1 &
desktop=$!
wait_for test -s "$logon" || fail "no logon entry $logon: $(cat "$work/desktop.log")"
# How it ends is the window tests' matter: the entry may be written before it watches SIGTERM.
kill -TERM $desktop || true
wait $desktop || true
grep -qx "Exec=$prefix/bin/varnholt /autostart" "$logon" ||
    fail "the logon entry does not start $prefix/bin/varnholt: $(cat "$logon")"
# Once the program is removed, the desktop passes over its entry.
grep -qx "TryExec=$prefix/bin/varnholt" "$logon" ||
    fail "the logon entry does not name $prefix/bin/varnholt in TryExec: $(cat "$logon")"
desktop-file-validate "$logon" || fail "desktop-file-validate $logon"

echo "== The Debian package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; exit 1; }
deb="$(ls "$work/package"/*.deb)"
dpkg-deb -f "$deb" Package Version Section Maintainer Depends
for field in Depends Description Maintainer Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets ||
    fail "the package does not depend on Qt 6 Widgets"
outside="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/\|^\./$' || true)"
[ -z "$outside" ] || fail "the package has files outside /usr: $outside"
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" /usr
changelog="$work/root/usr/share/doc/varnholt/changelog.Debian.gz"
check_gzip "$changelog"
version="$(dpkg-deb -f "$deb" Version)"
zcat "$changelog" | head -n 1 | grep -qF "varnholt ($version) " ||
    fail "the changelog does not start with an entry for the package's version $version"

if command -v lintian >/dev/null; then
    echo "== lintian"
    status=0
    lintian --display-info "$deb" >"$work/lintian.log" 2>&1 || status=$?
    cat "$work/lintian.log"
    # 1 says that it found errors; anything above, that it could not check the package.
    [ $status -le 1 ] || fail "lintian ended with status $status"
    grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian finds errors or warnings"
else
    echo "lintian is not installed: the package is not checked by it (tools/install-deps.sh)"
fi
if command -v hardening-check >/dev/null; then
    echo "== hardening-check"
    # Without the check of control flow protection: the system's own start-up files (glibc's
    # crt1.o and crti.o) do not carry its mark, so no program on Debian 12 does, whatever it
    # is compiled with.
    hardening-check --nocfprotection "$work/root/usr/bin/varnholt" \
        "$work/root/usr/bin/varnholt-cli" ||
        fail "the programs are not built hardened"
fi

if [ $failures -gt 0 ]; then
    echo "$failures checks failed"
    exit 1
fi
echo "every check passed"
