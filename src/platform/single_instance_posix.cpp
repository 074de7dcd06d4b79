// POSIX body of the single-instance lock: flock on the lock file, and the hand-over address in
// the user's runtime folder. Only generic POSIX code belongs here.

#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::platform {

namespace {

std::error_code UserRuntimeFolder(PathString& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        folder = runtime;
        return {};
    }
    // A folder of this user's own: another user must not be able to hold our lock.
    const char* temp = std::getenv("TMPDIR");
    folder = JoinPath(temp != nullptr && temp[0] == '/' ? temp : "/tmp",
                      "varnholt-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::error_code(errno, std::generic_category());
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return std::error_code(errno, std::generic_category());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
        return std::make_error_code(std::errc::permission_denied);
    return {};
}

} // namespace

SingleInstanceLock::~SingleInstanceLock() {
    if (Handle >= 0)
        ::close(static_cast<int>(Handle));
}

std::error_code HandOverAddress(PathString& address) {
    PathString folder;
    if (std::error_code error = UserRuntimeFolder(folder))
        return error;
    address = JoinPath(folder, "varnholt.socket");
    return {};
}

std::error_code SingleInstanceLock::StillAtPath(bool& same) const {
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

std::error_code SingleInstanceLock::AcquireAgain(const PathString& mutexName, bool& held) {
    if (Handle >= 0)
        ::close(static_cast<int>(Handle));
    Handle = -1;
    return Acquire(mutexName, held);
}

std::error_code SingleInstanceLock::Acquire(const PathString& /*mutexName*/, bool& held) {
    held = false;
    int fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return std::error_code(errno, std::generic_category());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return {};
        return std::error_code(error, std::generic_category());
    }
    Handle = fd;
    held = true;
    return {};
}

} // namespace varnholt::platform
