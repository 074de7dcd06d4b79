// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the desktop program's tests: GoogleTest, or, when a test starts this program
// again in the desktop role, the desktop program itself with the job file, the single-instance
// lock and the logon-start entry of that test.

#include "platform/app_data.h"
#include "platform/single_instance.h"
#include "ui_win32/desktop_program.h"
#include "ui_win32/running_program.h"

#include <gtest/gtest.h>

#include <string_view>

int main(int argc, char** argv) {
    using namespace varnholt;
    if (argc >= 5 && std::string_view(argv[1]) == test::DesktopRole) {
        platform::OverrideInstanceLockPrefix(argv[2]);
        platform::OverrideAppDataFolder(argv[3]);
        ui_win32::StartOptions options{ui_win32::CommandLineArguments(), argv[4]};
        // The role's own words are not the program's.
        options.Arguments.erase(options.Arguments.begin(), options.Arguments.begin() + 4);
        return ui_win32::RunDesktopProgram(options);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
