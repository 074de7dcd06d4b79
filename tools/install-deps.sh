#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and testing need, on a Debian machine that may have only the basic
# toolchain. Does nothing when everything is there already.
set -euo pipefail

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
command -v g++ >/dev/null || missing+=(g++)
command -v clang-format >/dev/null || missing+=(clang-format)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || missing+=(libgmock-dev)
# The desktop program: Qt 6 Widgets (Network and Test come with it), and a font for the
# offscreen platform its tests run on.
dpkg-query -W -f='${Status}' qt6-base-dev 2>/dev/null | grep -q 'ok installed' || missing+=(qt6-base-dev)
[ -d /usr/share/fonts/truetype/dejavu ] || missing+=(fonts-dejavu-core)
# The desktop's notification service is asked over the session bus through libdbus (found by
# pkg-config); its tests start a bus of their own with dbus-daemon.
command -v pkg-config >/dev/null || missing+=(pkg-config)
[ -f /usr/include/dbus-1.0/dbus/dbus.h ] || missing+=(libdbus-1-dev)
command -v dbus-daemon >/dev/null || missing+=(dbus)
# The tests on real mounted file systems: NTFS through ntfs-3g, exFAT through exfat-fuse,
# SFTP through sshfs from a local sshd, a Samba share through smbnetfs from a local smbd;
# fuse3 brings fusermount3 for a user who is not root.
for package in ntfs-3g exfatprogs exfat-fuse sshfs openssh-server samba smbnetfs fuse3; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
# The desktop program's icon: its PNG files are drawn from its SVG at build time.
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
# make package and its test: dpkg-shlibdeps for the package's dependencies, and the checks of
# the installed files: the menu entry, the manual pages, the SVG icon and the AppStream entry;
# and of the package as Debian's archive checks one (lintian), with the hardening of its
# programs (hardening-check, from devscripts).
command -v dpkg-shlibdeps >/dev/null || missing+=(dpkg-dev)
command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
command -v man >/dev/null || missing+=(man-db)
command -v xmllint >/dev/null || missing+=(libxml2-utils)
command -v appstreamcli >/dev/null || missing+=(appstream)
command -v lintian >/dev/null || missing+=(lintian)
command -v hardening-check >/dev/null || missing+=(devscripts)
# The sanitizer builds of make test link g++'s ASan, UBSan and TSan runtimes, which come with
# the libgcc-N-dev of g++'s major version (a fresh g++ brings them along).
if command -v g++ >/dev/null; then
    for runtime in libasan.so libubsan.so libtsan.so; do
        if [ ! -e "$(g++ -print-file-name=$runtime)" ]; then
            missing+=("libgcc-$(g++ -dumpversion | cut -d. -f1)-dev")
            break
        fi
    done
fi
# make fuzz: clang with its libFuzzer and sanitizer runtimes.
if [ "${VARNHOLT_FUZZ_DEPS:-}" = 1 ]; then
    command -v clang++-14 >/dev/null || missing+=(clang-14)
    compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-$(uname -m).a" >/dev/null ||
        missing+=(libclang-rt-14-dev)
fi
# make test-windows: the mingw-w64 cross compilers for 64-bit and 32-bit Windows with the posix
# thread model (std::thread), their resource compilers, GoogleTest's sources to build for
# Windows, and wine to run the result: wine64, and wine32 beside it for the 32-bit programs,
# which comes from Debian's i386 side. wine32 is itself a 32-bit Linux program, which a kernel
# started with its 32-bit emulation off cannot run; there it would only stand in the way of
# Debian's `wine` command, which then takes it for 64-bit programs too. A program of three
# instructions tells whether this kernel runs 32-bit programs.
runs_32_bit_programs() {
    local dir status=1
    dir="$(mktemp -d)"
    printf '.globl _start\n_start:\nmovl $1, %%eax\nxorl %%ebx, %%ebx\nint $0x80\n' >"$dir/exit.s"
    if as --32 -o "$dir/exit.o" "$dir/exit.s" && ld -m elf_i386 -o "$dir/exit" "$dir/exit.o"; then
        "$dir/exit" 2>/dev/null && status=0
    fi
    rm -rf "$dir"
    return $status
}
need_i386=0
if [ "${VARNHOLT_WINDOWS_DEPS:-}" = 1 ]; then
    for arch in x86_64:x86-64 i686:i686; do
        command -v "${arch%%:*}-w64-mingw32-g++-posix" >/dev/null ||
            missing+=("g++-mingw-w64-${arch#*:}-posix")
        command -v "${arch%%:*}-w64-mingw32-windres" >/dev/null ||
            missing+=("binutils-mingw-w64-${arch#*:}")
    done
    [ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
    command -v wine >/dev/null || missing+=(wine)
    # The desktop program's tests open their windows on a virtual X server.
    command -v Xvfb >/dev/null || missing+=(xvfb)
    [ -x /usr/lib/wine/wine64 ] || missing+=(wine64)
    if [ ! -x /usr/lib/wine/wine ] && runs_32_bit_programs; then
        missing+=(wine32:i386)
        dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
    fi
fi
# The name order is tested in a real locale too, not only in C; the job file is written under
# each of these and read under every other. localedef adds a locale and keeps the rest, where
# locale-gen would rebuild the archive from /etc/locale.gen alone.
test_locales=(en_US de_DE fr_FR ja_JP)
missing_locales=()
for name in "${test_locales[@]}"; do
    locale -a 2>/dev/null | grep -qix "$name.utf8" || missing_locales+=("$name")
done
need_locale=0
if [ ${#missing_locales[@]} -gt 0 ]; then
    need_locale=1
    [ -f /usr/share/i18n/locales/en_US ] || missing+=(locales)
fi
# Further commands a script needs, each as COMMAND or COMMAND:PACKAGE.
for extra in "$@"; do
    command -v "${extra%%:*}" >/dev/null || missing+=("${extra#*:}")
done

[ ${#missing[@]} -eq 0 ] && [ $need_locale -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
        sudo=sudo
    else
        [ $need_locale -eq 1 ] && missing+=("the locales ${missing_locales[*]/%/.UTF-8}")
        echo "error: missing, and this user cannot install them: ${missing[*]}" >&2
        exit 1
    fi
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # A new architecture's packages are listed only by the update that follows it.
    if [ $need_i386 -eq 1 ]; then
        echo "Adding the architecture i386"
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
for name in "${missing_locales[@]}"; do
    echo "Generating the locale $name.UTF-8"
    $sudo localedef -i "$name" -f UTF-8 "$name.UTF-8"
done
