#include "platform/autostart.h"
#include "platform/executable_path.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"
#include "util/autostart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace varnholt::test {
namespace {

class AutostartSettingTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedVariable Config{"XDG_CONFIG_HOME", (Temp / "config").c_str()};
    const std::string EntryFile = Temp / "config/autostart/Varnholt.desktop";
    const std::string Program = platform::ExecutablePath();

    std::string Value() {
        std::string value;
        EXPECT_FALSE(platform::ReadAutostartValue(AutostartName, value));
        return value;
    }
};

TEST_F(AutostartSettingTest, SettingWritesTheRunningProgramWithTheAutostartArgument) {
    ASSERT_FALSE(Program.empty());
    EXPECT_FALSE(IsAutostartSet(AutostartName));
    EXPECT_TRUE(stdfs::is_directory(Temp / "config/autostart"));
    SetAutostart(AutostartName);
    EXPECT_TRUE(IsAutostartSet(AutostartName));
    EXPECT_EQ(Value(), Program + " /autostart");
}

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
        ASSERT_FALSE(platform::WriteAutostartValue(AutostartName, c.Program, c.Arguments));
        std::string written = ReadFile(EntryFile);
        EXPECT_EQ(IsAutostartSet(AutostartName), c.Set);
        EXPECT_EQ(ReadFile(EntryFile), written) << "asking changes nothing";
        if (!c.Set) {
            SetAutostart(AutostartName);
            EXPECT_EQ(Value(), Program + " /autostart");
        }
    }
}

TEST_F(AutostartSettingTest, AFolderThatCannotBeMadeIsReportedWithItsName) {
    WriteFile(Temp / "file", "not a folder");
    ScopedVariable blocked("XDG_CONFIG_HOME", (Temp / "file/config").c_str());
    const std::string folder = Temp / "file/config/autostart";
    for (auto call : {+[] { IsAutostartSet(AutostartName); }, +[] { SetAutostart(AutostartName); }})
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find('"' + folder + '"'), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("Not a directory"), std::string::npos)
                << error.what();
        }
}

} // namespace
} // namespace varnholt::test
