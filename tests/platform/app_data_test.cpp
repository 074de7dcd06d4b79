// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/app_data.h"
#include "support/app_data_folder.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// Overrides nest like a stack. The inner folder is seen while it lives, the outer one returns once
// the inner leaves its scope, and the system folder returns once both are gone.
TEST(AppDataOverride, AFolderSetForTestsWinsAndTheOneBeforeComesBack) {
    const platform::PathString system = platform::SystemAppDataFolder();
    EXPECT_EQ(platform::AppDataFolder(), system);
    {
        ScopedAppDataFolder outer("outer");
        {
            ScopedAppDataFolder inner("inner");
            EXPECT_EQ(platform::AppDataFolder(), "inner");
        }
        EXPECT_EQ(platform::AppDataFolder(), "outer");
    }
    EXPECT_EQ(platform::AppDataFolder(), system);
}

} // namespace
} // namespace varnholt::test
