// SPDX-License-Identifier: GPL-3.0-or-later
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
    return Acquire(Prefix.Get() + InstanceMutexName, lockFile, held);
}

} // namespace varnholt::platform
