#pragma once

// The single-instance lock of Varnholt: one per job file, in a file beside it. Whatever took
// the lock (the desktop program, varnholt-cli daemon, run or a command that changes jobs) is
// the only one that writes the job file; and every process of the user that works on the
// same job file finds the same lock, whatever its environment (a desktop session, cron, su,
// ssh).

#include "platform/single_instance.h"

#include <string>
#include <system_error>

namespace varnholt {

// The lock file: the job file's path followed by ".lock".
std::string InstanceLockPath();

// Makes the job file's folder when it is missing and takes the lock. Held is false when
// another process holds it; an error means it could not be tried at all.
std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held);

} // namespace varnholt
