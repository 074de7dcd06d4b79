// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the single-instance lock: the lock file alone, and the hand-over address in
// the user's runtime folder. Only generic POSIX code belongs here.

#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <string>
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

SingleInstanceLock::~SingleInstanceLock() = default;

std::error_code HandOverAddress(PathString& address) {
    PathString folder;
    if (std::error_code error = UserRuntimeFolder(folder))
        return error;
    address = JoinPath(folder, "varnholt.socket");
    return {};
}

std::error_code SingleInstanceLock::Acquire(const PathString& /*mutexName*/,
                                            const PathString& lockFile, bool& held) {
    return File.TryAcquire(lockFile, held);
}

} // namespace varnholt::platform
