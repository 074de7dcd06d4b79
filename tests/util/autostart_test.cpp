// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart.h"
#include "platform/executable_path.h"
#include "support/app_data_folder.h"
#include "support/autostart_entry.h"
#include "support/temp_folder.h"
#include "util/autostart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace varnholt::test {
namespace {

// Members are built in declaration order, so Temp exists before AppData redirects the
// application-data folder into it. Each test gets its own autostart entry name.
class AutostartSettingTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};
    ScopedAutostartEntry Entry;
    const std::string Program = platform::ExecutablePath();

    std::string Value() {
        std::string value;
        // ReadAutostartValue is expected to return false on every read here. After a clear, the
        // read still returns false and leaves an empty value, so a missing entry reads as empty
        // rather than as an error.
        EXPECT_FALSE(platform::ReadAutostartValue(Entry.Name, value));
        return value;
    }
};

TEST_F(AutostartSettingTest, SettingWritesTheRunningProgramWithTheAutostartArgument) {
    ASSERT_FALSE(Program.empty());
    EXPECT_FALSE(IsAutostartSet(Entry.Name));
    SetAutostart(Entry.Name);
    EXPECT_TRUE(IsAutostartSet(Entry.Name));
    // The entry holds the program's path, one blank and /autostart.
    EXPECT_EQ(Value(), Program + " /autostart");
}

// An entry counts as set only when its value begins with this program's exact path; letter case
// matters and the arguments do not. For any case not set, SetAutostart writes the standard value
// over it.
TEST_F(AutostartSettingTest, AnEntryIsSetWhenItBeginsWithTheRunningProgramsPath) {
    std::string otherCase = Program;
    std::transform(otherCase.begin(), otherCase.end(), otherCase.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const struct {
        const char* Name;
        std::string Program;
        const char* Arguments;
        bool Set;
    } cases[] = {
        {"another program", "/usr/bin/other", "/autostart", false},
        {"the path in other letter case", otherCase, "/autostart", false},
        {"this program with other arguments", Program, "--other", true},
        {"this program alone", Program, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(platform::WriteAutostartValue(Entry.Name, c.Program, c.Arguments));
        std::string written = Value();
        EXPECT_EQ(IsAutostartSet(Entry.Name), c.Set);
        // Asking must not rewrite an entry it finds, not even a foreign one.
        EXPECT_EQ(Value(), written) << "asking changes nothing";
        if (!c.Set) {
            SetAutostart(Entry.Name);
            EXPECT_EQ(Value(), Program + " /autostart");
        }
    }
}

TEST_F(AutostartSettingTest, ClearingRemovesTheEntryUntilItIsSetAgain) {
    SetAutostart(Entry.Name);
    ClearAutostart(Entry.Name);
    EXPECT_FALSE(IsAutostartSet(Entry.Name));
    EXPECT_EQ(Value(), "");
    // A second clear on an entry that is already gone is followed by a set that still takes
    // effect.
    ClearAutostart(Entry.Name);
    SetAutostart(Entry.Name);
    EXPECT_TRUE(IsAutostartSet(Entry.Name));
}

#ifndef _WIN32
// A file stands where the config folder would be made, so creating the autostart folder fails.
// Both the query and the set are expected to throw runtime_error carrying the quoted folder and
// the system's "Not a directory" text.
TEST_F(AutostartSettingTest, AFolderThatCannotBeMadeIsReportedWithItsName) {
    WriteFile(Temp / "file", "not a folder");
    ScopedAppDataFolder blocked(Temp / "file/config");
    const std::string folder = Temp / "file/config/autostart";
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type in the initializer list.
    for (auto call : {+[](const std::string& name) { IsAutostartSet(name); },
                      +[](const std::string& name) { SetAutostart(name); }})
        try {
            call(Entry.Name);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find('"' + folder + '"'), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("Not a directory"), std::string::npos)
                << error.what();
        }
}
#endif

} // namespace
} // namespace varnholt::test
