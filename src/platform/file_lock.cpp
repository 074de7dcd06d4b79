// SPDX-License-Identifier: GPL-3.0-or-later
// The file lock on every OS: what does not depend on how the OS locks a file.

#include "platform/file_lock.h"

namespace varnholt::platform {

std::error_code FileLock::TryAcquire(const PathString& lockFile, bool& held) {
    Release();
    LockPath = lockFile;
    return Lock(false, held);
}

std::error_code FileLock::Acquire(const PathString& lockFile) {
    Release();
    LockPath = lockFile;
    // A file removed or replaced between its opening and its lock holds nothing that the next
    // process finds: the lock is taken again on the file that the path names now.
    for (;;) {
        bool held = false;
        if (std::error_code error = Lock(true, held))
            return error;
        bool same = false;
        if (std::error_code error = StillAtPath(same)) {
            Release();
            return error;
        }
        if (same)
            return {};
        Release();
    }
}

} // namespace varnholt::platform
