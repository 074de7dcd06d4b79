// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/instance_lock.h"

#include "jobstore/dm_config.h"
#include "jobstore/job_file.h"

namespace varnholt {
namespace {

std::error_code CreateLockFolder(const std::string& lockPath) {
    // The lock paths are the job file's path plus a suffix, so this makes the job file's folder.
    return platform::CreateFolderPath(platform::ParentFolder(lockPath));
}

} // namespace

std::string JobFileLockPath() {
    // For example, /data/jobs.csv gives /data/jobs.csv.lock.
    return JobFilePath() + ".lock";
}

std::string SchedulerLockPath() {
    return JobFilePath() + ".scheduler.lock";
}

std::string InstanceLockPath() {
    return JobFilePath() + ".desktop.lock";
}

std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held) {
    // Cleared first, so an error return never leaves a true from an earlier call.
    held = false;
    std::string path = InstanceLockPath();
    if (std::error_code error = CreateLockFolder(path))
        return error;
    return lock.TryAcquire(path, held);
}

std::error_code TakeSchedulerLock(platform::FileLock& lock, bool& held) {
    held = false;
    std::string path = SchedulerLockPath();
    if (std::error_code error = CreateLockFolder(path))
        return error;
    return lock.TryAcquire(path, held);
}

std::error_code CheckSchedulerLock(platform::FileLock& lock, LockCheck& check) {
    check = LockCheck::Held;
    bool same = false;
    // When the check fails, or the lock still holds the file at its path, the function returns
    // here with check left at Held.
    if (std::error_code error = lock.StillAtPath(same); error || same)
        return error;
    bool held = false;
    if (std::error_code error = TakeSchedulerLock(lock, held))
        return error;
    // TakeSchedulerLock has cleared held, so a lock that someone else took first reads as
    // HeldElsewhere.
    check = held ? LockCheck::TakenAnew : LockCheck::HeldElsewhere;
    return {};
}

// ---- TDmConfig: the job file's lock ----

void TDmConfig::LockJobFileWhileInUse() {
    // The flag is set while the store's unit is held; `unit` keeps it until the function returns.
    auto unit = LockUnit();
    LocksJobFile = true;
}

TDmConfig::JobFileHold::JobFileHold(TDmConfig& config) : Config(config) {
    // The job store's lock is held: the count and the lock are this thread's alone.
    if (!Config.LocksJobFile || Config.JobFileHolds++ > 0)
        return;
    const std::string path = JobFileLockPath();
    std::error_code error = CreateLockFolder(path);
    if (!error)
        error = Config.JobFileLock.Acquire(path);
    if (error) {
        // The count is restored before the throw, because the destructor does not run for a
        // constructor that threw; a later hold then tries the lock again.
        --Config.JobFileHolds;
        throw JobStoreError("Cannot take the lock file \"" + path + "\". " + error.message() +
                            ". The job list was not read or saved.");
    }
}

TDmConfig::JobFileHold::~JobFileHold() {
    // Only the last hold to end releases the file lock.
    if (Config.LocksJobFile && --Config.JobFileHolds == 0)
        Config.JobFileLock.Release();
}

} // namespace varnholt
