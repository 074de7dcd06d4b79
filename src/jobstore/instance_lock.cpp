#include "jobstore/instance_lock.h"

#include "jobstore/dm_config.h"
#include "jobstore/job_file.h"

namespace varnholt {
namespace {

std::error_code CreateLockFolder(const std::string& lockPath) {
    return platform::CreateFolderPath(platform::ParentFolder(lockPath));
}

} // namespace

std::string InstanceLockPath() {
    return JobFilePath() + ".lock";
}

std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held) {
    held = false;
    std::string path = InstanceLockPath();
    if (std::error_code error = CreateLockFolder(path))
        return error;
    return lock.TryAcquire(path, held);
}

std::error_code CheckInstanceLock(platform::SingleInstanceLock& lock, LockCheck& check) {
    check = LockCheck::Held;
    bool same = false;
    if (std::error_code error = lock.StillAtPath(same); error || same)
        return error;
    if (std::error_code error = CreateLockFolder(lock.Path()))
        return error;
    bool held = false;
    if (std::error_code error = lock.Retake(held))
        return error;
    check = held ? LockCheck::TakenAnew : LockCheck::HeldElsewhere;
    return {};
}

// ---- TDmConfig: the lock ----

void TDmConfig::GuardWith(platform::SingleInstanceLock& lock) {
    auto unit = LockUnit();
    InstanceLock = &lock;
}

void TDmConfig::CheckJobFileLock() {
    auto unit = LockUnit();
    if (InstanceLock == nullptr)
        return;
    const std::string& path = InstanceLock->Path();
    LockCheck check = LockCheck::Held;
    if (std::error_code error = CheckInstanceLock(*InstanceLock, check))
        throw JobStoreError("Cannot take the lock file \"" + path + "\" again. " + error.message() +
                            ". The job list was not saved.");
    if (check == LockCheck::TakenAnew)
        SaveNotes.push_back("The lock file \"" + path +
                            "\" was removed or replaced while this instance held it; it is "
                            "taken anew. Jobs that another Varnholt changed meanwhile are kept.");
    if (check == LockCheck::HeldElsewhere)
        throw JobStoreError("The lock file \"" + path +
                            "\" was removed or replaced while this instance held it, and another "
                            "Varnholt instance holds the new one. The job list is left to that "
                            "one and not saved here; no backup runs here until the lock is free "
                            "again.");
}

} // namespace varnholt
