// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pieces the POSIX bodies share. Included only by *_posix.cpp files.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace varnholt::platform::posix {

// The error of the call that just failed; read before anything else can change errno.
inline std::error_code ErrnoCode() {
    return std::error_code(errno, std::generic_category());
}

// open(2), tried again when a signal interrupts it; the descriptor is not inherited.
inline int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes all n bytes or fails: a short write is followed by another, and a full disk then
// reports itself.
inline std::error_code WriteAll(int fd, const void* buffer, std::size_t n) {
    const char* data = static_cast<const char*>(buffer);
    while (n > 0) {
        ssize_t count = ::write(fd, data, n);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoCode();
        }
        data += count;
        n -= static_cast<std::size_t>(count);
    }
    return {};
}

// The last-write time and permission bits of the entry at the path as the file system itself
// holds them now: the kernel answers for a FUSE mount from what it was told at the last change
// for a while, and the write-back of a closed file may have changed them since.
struct FreshStatus {
    std::int64_t Seconds = 0;
    std::int32_t Nanoseconds = 0;
    mode_t Modes = 0; // the permission bits
};
inline std::error_code ReadFreshStatus(const char* path, FreshStatus& status) {
#ifdef __linux__
    struct statx st {};
    if (::statx(AT_FDCWD, path, AT_STATX_FORCE_SYNC, STATX_MTIME | STATX_MODE, &st) != 0)
        return ErrnoCode();
    status = {static_cast<std::int64_t>(st.stx_mtime.tv_sec),
              static_cast<std::int32_t>(st.stx_mtime.tv_nsec),
              static_cast<mode_t>(st.stx_mode & 07777)};
#else
    struct stat st {};
    if (::stat(path, &st) != 0)
        return ErrnoCode();
    status = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
              static_cast<std::int32_t>(st.st_mtim.tv_nsec),
              static_cast<mode_t>(st.st_mode & 07777)};
#endif
    return {};
}

} // namespace varnholt::platform::posix
