// SPDX-License-Identifier: GPL-3.0-or-later
// The application-data folder on every OS: the tests' override, else the system's folder.

#include "platform/app_data.h"

#include "platform/test_override.h"

namespace varnholt::platform {
namespace {

TestOverride Override;

} // namespace

PathString OverrideAppDataFolder(const PathString& folder) {
    return Override.Exchange(folder);
}

PathString AppDataFolder() {
    PathString folder = Override.Get();
    return folder.empty() ? SystemAppDataFolder() : folder;
}

} // namespace varnholt::platform
