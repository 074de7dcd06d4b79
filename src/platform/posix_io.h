#pragma once

// Small pieces the POSIX bodies share. Included only by *_posix.cpp files.

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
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

} // namespace varnholt::platform::posix
