// The application-data folder on every OS: the tests' override, else the system's folder.

#include "platform/app_data.h"

#include <mutex>
#include <utility>

namespace varnholt::platform {
namespace {

std::mutex OverrideGuard;
PathString Override;

} // namespace

PathString OverrideAppDataFolder(const PathString& folder) {
    std::lock_guard guard(OverrideGuard);
    return std::exchange(Override, folder);
}

PathString AppDataFolder() {
    {
        std::lock_guard guard(OverrideGuard);
        if (!Override.empty())
            return Override;
    }
    return SystemAppDataFolder();
}

} // namespace varnholt::platform
