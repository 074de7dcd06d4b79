// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the file lock: flock on the open file. Only generic POSIX code belongs here.

#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::platform {

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (Handle >= 0)
        ::close(static_cast<int>(Handle));
    Handle = -1;
}

std::error_code FileLock::Lock(bool wait, bool& held) {
    held = false;
    int fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    int result = 0;
    do
        result = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR && wait);
    if (result != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK && !wait)
            return {};
        return std::error_code(error, std::generic_category());
    }
    Handle = fd;
    held = true;
    return {};
}

std::error_code FileLock::StillAtPath(bool& same) const {
    same = false;
    if (Handle < 0)
        return {};
    struct stat held {};
    if (::fstat(static_cast<int>(Handle), &held) != 0)
        return std::error_code(errno, std::generic_category());
    struct stat named {};
    if (::lstat(LockPath.c_str(), &named) != 0) {
        int error = errno;
        // No file of that name: the lock was removed from under us.
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return std::error_code(error, std::generic_category());
    }
    same = held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    return {};
}

} // namespace varnholt::platform
