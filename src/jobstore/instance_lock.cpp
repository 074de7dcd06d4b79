#include "jobstore/instance_lock.h"

#include "jobstore/job_file.h"

namespace varnholt {

std::string InstanceLockPath() {
    return JobFilePath() + ".lock";
}

std::error_code TakeInstanceLock(platform::SingleInstanceLock& lock, bool& held) {
    held = false;
    std::string path = InstanceLockPath();
    if (std::error_code error = platform::CreateFolderPath(platform::ParentFolder(path)))
        return error;
    return lock.TryAcquire(path, held);
}

} // namespace varnholt
