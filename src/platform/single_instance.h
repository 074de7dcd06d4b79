#pragma once

// One instance of the program per user: a lock that one process of the user holds at a time,
// released by the system when that process ends, however it ends.

#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt::platform {

// The lock's name: one Varnholt per user, the desktop program and the daemon alike. On
// Windows the name of a mutex of the logon session, which the program has always used.
#ifdef _WIN32
inline constexpr const char* InstanceLockName = "Varnholt";
#else
inline constexpr const char* InstanceLockName = "varnholt";
#endif

class SingleInstanceLock {
public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock of the given name for this user. Held is false when another process of
    // the user holds it; an error means the lock could not be tried at all.
    std::error_code TryAcquire(const PathString& name, bool& held);
    bool Held() const { return Handle >= 0; }
    // Where the lock lives: a file in the user's runtime folder; on Windows the mutex's name.
    const PathString& Path() const { return LockPath; }

private:
    // The body for this OS, given the name the lock is taken under.
    std::error_code Acquire(const PathString& name, bool& held);

    std::intptr_t Handle = -1;
    PathString LockPath;
};

// Tests take their locks apart from a running Varnholt and from each other: while a text is
// set here, every lock is taken under that text followed by its name. Empty text clears it.
// Gives back the text it replaces.
PathString OverrideInstanceLockPrefix(const PathString& prefix);

// Where the running instance listens for a later start, as a local server name that Qt's
// QLocalServer takes: on POSIX a socket in the user's runtime folder ($XDG_RUNTIME_DIR, or a
// folder of this user's alone in the temporary folder when that is unset); on Windows a pipe
// name of this user's logon session.
std::error_code HandOverAddress(PathString& address);

} // namespace varnholt::platform
