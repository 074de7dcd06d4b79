// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A lock on a file that one process holds at a time, released by the system when that process
// ends, however it ends. Processes that work on the same files take the same lock file beside
// them, whatever their environment (a desktop session, cron, su, ssh).

#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt::platform {

class FileLock {
public:
    FileLock() = default;
    // Lets go of a lock still held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file, made when missing (its folder must exist). Held is false when
    // another process holds it; an error means the lock could not be tried at all.
    std::error_code TryAcquire(const PathString& lockFile, bool& held);
    // Waits until no other process holds the lock on the file, then takes it.
    std::error_code Acquire(const PathString& lockFile);
    // Lets go of the lock; nothing when none is held.
    void Release();
    bool Held() const { return Handle >= 0; }
    // The lock file last asked for.
    const PathString& Path() const { return LockPath; }

    // Whether the file at Path() is still the one this lock holds (the same device and inode,
    // the same volume and file ID on Windows). A lock file removed, or replaced by another
    // file of that name, still holds its lock, but no later start finds it: that one makes a
    // new file and takes the lock there. False also while no lock is held.
    std::error_code StillAtPath(bool& same) const;

private:
    // The body for this OS: opens the file and locks it, waiting or not.
    std::error_code Lock(bool wait, bool& held);

    std::intptr_t Handle = -1; // the open lock file
    PathString LockPath;
};

} // namespace varnholt::platform
