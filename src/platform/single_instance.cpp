// The single-instance lock on every OS: the name a lock is taken under.

#include "platform/single_instance.h"

#include <mutex>
#include <utility>

namespace varnholt::platform {
namespace {

std::mutex PrefixGuard;
PathString Prefix;

} // namespace

PathString OverrideInstanceLockPrefix(const PathString& prefix) {
    std::lock_guard guard(PrefixGuard);
    return std::exchange(Prefix, prefix);
}

std::error_code SingleInstanceLock::TryAcquire(const PathString& name, bool& held) {
    PathString prefixed;
    {
        std::lock_guard guard(PrefixGuard);
        prefixed = Prefix + name;
    }
    return Acquire(prefixed, held);
}

} // namespace varnholt::platform
