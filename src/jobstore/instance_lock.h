#pragma once

// The single-instance lock of Varnholt: one per job file, in a file beside it. Whatever took
// the lock (the desktop program, varnholt-cli daemon, run or a command that changes jobs) is
// the only one that writes the job file; and every process of the user that works on the
// same job file finds the same lock, whatever its environment (a desktop session, cron, su,
// ssh).
//
// The lock file can be removed from under its holder (by hand, or by a cleaner of old
// files); the next start then makes a new one and takes it. So the holder looks again before
// it writes the job file: see CheckInstanceLock.

#include "platform/single_instance.h"

#include <string>
#include <system_error>

namespace varnholt {

// The lock file: the job file's path followed by ".lock".
std::string InstanceLockPath();

// Makes the job file's folder when it is missing and takes the lock. Held is false when
// another process holds it; an error means it could not be tried at all.
std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held);

enum class LockCheck {
    Held,         // the lock holds the file at its path
    TakenAnew,    // that file was removed or replaced: the lock is held on a new one now
    HeldElsewhere // ... and another process was first to take the new one
};

// Whether the lock still holds the file at its path; when it does not (also when it was lost
// before), takes the lock again there, the file (and its folder) made anew when missing.
std::error_code CheckInstanceLock(platform::SingleInstanceLock& lock, LockCheck& check);

} // namespace varnholt
