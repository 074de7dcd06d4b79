// The application-data folder on every OS: the tests' override, else the system's folder.

#include "platform/app_data.h"

#include <mutex>

namespace varnholt::platform {
namespace {

std::mutex OverrideGuard;
PathString Override;

} // namespace

void OverrideAppDataFolder(const PathString& folder) {
    std::lock_guard guard(OverrideGuard);
    Override = folder;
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
