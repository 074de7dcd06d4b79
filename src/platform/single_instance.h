// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One instance of the program per user: a lock that one process of the user holds at a time,
// released by the system when that process ends, however it ends.

#include "platform/file_lock.h"
#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt::platform {

// On Windows the name of a mutex of the logon session, which the program has always used: a
// later start in the same session finds the running one by it.
inline constexpr const char* InstanceMutexName = "Varnholt";

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock on the given file, made when missing (its folder must exist). Held is
    // false when another process holds it; an error means the lock could not be tried at all.
    // A lock file, unlike anything named after the session or the environment, is the same
    // for every process of the user that works on the files beside it: a desktop session, a
    // cron job, an ssh login. On Windows the mutex of the logon session is taken first.
    std::error_code TryAcquire(const PathString& lockFile, bool& held);
    bool Held() const { return File.Held(); }
    // The lock file.
    const PathString& Path() const { return File.Path(); }

private:
    // The body for this OS, given the mutex name (Windows) the lock is taken under.
    std::error_code Acquire(const PathString& mutexName, const PathString& lockFile, bool& held);

    FileLock File;
    std::intptr_t Mutex = -1; // Windows only
};

// Tests take their locks apart from a running Varnholt and from each other: while a text is
// set here, the mutex of Windows is taken under that text followed by its name (the lock file
// is the test's own already, beside its own job file). Empty text clears it. Gives back the
// text it replaces.
PathString OverrideInstanceLockPrefix(const PathString& prefix);

// Where the running instance listens for a later start, as a local server name that Qt's
// QLocalServer takes: on POSIX a socket in the user's runtime folder ($XDG_RUNTIME_DIR, or a
// folder of this user's alone in the temporary folder when that is unset); on Windows a pipe
// name of this user's logon session.
std::error_code HandOverAddress(PathString& address);

} // namespace varnholt::platform
