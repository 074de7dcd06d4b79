// The single-instance lock on every OS: the name its mutex is taken under.

#include "platform/single_instance.h"

#include "platform/test_override.h"

namespace varnholt::platform {
namespace {

TestOverride Prefix;

} // namespace

PathString OverrideInstanceLockPrefix(const PathString& prefix) {
    return Prefix.Exchange(prefix);
}

std::error_code SingleInstanceLock::TryAcquire(const PathString& lockFile, bool& held) {
    LockPath = lockFile;
    return Acquire(Prefix.Get() + InstanceMutexName, held);
}

std::error_code SingleInstanceLock::Retake(bool& held) {
    return AcquireAgain(Prefix.Get() + InstanceMutexName, held);
}

} // namespace varnholt::platform
