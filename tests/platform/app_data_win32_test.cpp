// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/app_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace varnholt::test {
namespace {

TEST(AppDataWindows, TheShellsRoamingFolderIsTheOneTheLogonNamesInAppData) {
    // Windows sets APPDATA at logon to the same folder; the two come from different places.
    const char* logon = std::getenv("APPDATA");
    ASSERT_NE(logon, nullptr);
    const std::string folder = platform::SystemAppDataFolder();
    EXPECT_EQ(folder, logon);
    EXPECT_NE(folder.back(), '\\') << "given without a trailing separator";
}

} // namespace
} // namespace varnholt::test
