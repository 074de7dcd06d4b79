// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The per-user application-data folder (the job file, the autostart entries on POSIX) moved
// into a folder of the test's own for the life of the object, then given back.

#include "platform/app_data.h"

#include <string>

namespace varnholt::test {

class ScopedAppDataFolder {
public:
    explicit ScopedAppDataFolder(const std::string& folder)
        : Previous(platform::OverrideAppDataFolder(folder)) {}
    ~ScopedAppDataFolder() { platform::OverrideAppDataFolder(Previous); }
    ScopedAppDataFolder(const ScopedAppDataFolder&) = delete;
    ScopedAppDataFolder& operator=(const ScopedAppDataFolder&) = delete;

private:
    std::string Previous;
};

} // namespace varnholt::test
