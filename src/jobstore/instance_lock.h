// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The locks beside the job file, each in a file of its own, which every process of the user
// that works on the same job file finds whatever its environment (a desktop session, cron, su,
// ssh):
// - the job file's lock, held only while the job file is read or written (a read, a save with
//   what it takes in from the disk first), so that every front end may change jobs at any
//   time and no change of another is lost;
// - the scheduler's lock: whoever holds it (the desktop program or varnholt-cli daemon) runs
//   the backups, the others leave them to it and take over when it ends;
// - the desktop program's own: one window per user, a later start hands over to it.
//
// A lock file can be removed from under its holder (by hand, or by a cleaner of old files);
// the next start then makes a new one and takes it. So the scheduler looks again before each
// pass (CheckSchedulerLock), and the job file's lock is taken on the file that its path names.

#include "platform/file_lock.h"
#include "platform/single_instance.h"

#include <string>
#include <system_error>

namespace varnholt {

// The lock files: the job file's path followed by ".lock", ".scheduler.lock" and
// ".desktop.lock".
std::string JobFileLockPath();
std::string SchedulerLockPath();
std::string InstanceLockPath();

// Makes the job file's folder when it is missing and takes the desktop program's lock. Held is
// false when another desktop program holds it; an error means it could not be tried at all.
std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held);

// Makes the job file's folder when it is missing and takes the scheduler's lock, without
// waiting. Held is false when another process runs the backups.
std::error_code TakeSchedulerLock(platform::FileLock& lock, bool& held);

enum class LockCheck {
    Held,         // the lock holds the file at its path
    TakenAnew,    // that file was removed or replaced: the lock is held on a new one now
    HeldElsewhere // ... and another process was first to take the new one
};

// Whether the scheduler's lock still holds the file at its path; when it does not (also when
// it was lost before), takes the lock again there, the file (and its folder) made anew when
// missing.
std::error_code CheckSchedulerLock(platform::FileLock& lock, LockCheck& check);

} // namespace varnholt
