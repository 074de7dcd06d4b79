// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/autostart.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

// XDG_CONFIG_HOME points into a temporary folder, so every entry is written below
// Temp/config/autostart and the user's real autostart folder is never touched. Members initialise
// in declaration order, so Temp exists before Config and EntryFile build paths from it.
class AutostartTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedVariable Config{"XDG_CONFIG_HOME", (Temp / "config").c_str()};
    const std::string EntryFile = Temp / "config/autostart/Test.desktop";

    // Gives the command read back for the entry "Test" and fails the test on any error. The "not
    // read" start value proves that a read ending with an empty string really replaced it.
    std::string Read() {
        std::string value = "not read";
        EXPECT_FALSE(platform::ReadAutostartValue("Test", value));
        return value;
    }
};

TEST_F(AutostartTest, AWrittenCommandReadsBackWithItsProgramUnquoted) {
    const struct {
        const char* Program;
        const char* ExecLine;
    } cases[] = {
        {"/usr/bin/varnholt", "Exec=/usr/bin/varnholt /autostart"},
        {"/opt/my apps/varnholt", "Exec=\"/opt/my apps/varnholt\" /autostart"},
        {"/opt/$HOME/varnholt", "Exec=\"/opt/\\\\$HOME/varnholt\" /autostart"},
        {"/opt/say \"hi\"/varnholt", "Exec=\"/opt/say \\\\\"hi\\\\\"/varnholt\" /autostart"},
        {"/opt/back\\slash/varnholt", "Exec=\"/opt/back\\\\\\\\slash/varnholt\" /autostart"},
        {"/opt/tick`/varnholt", "Exec=\"/opt/tick\\\\`/varnholt\" /autostart"},
        {"/opt/100%/varnholt", "Exec=/opt/100%%/varnholt /autostart"},
        {"/opt/tab\there", "Exec=\"/opt/tab\\there\" /autostart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        ASSERT_FALSE(platform::WriteAutostartValue("Test", c.Program, "/autostart"));
        // The newlines on both sides make only a whole Exec line match, never the start of a
        // longer one.
        EXPECT_NE(ReadFile(EntryFile).find(std::string("\n") + c.ExecLine + "\n"),
                  std::string::npos)
            << ReadFile(EntryFile);
        EXPECT_EQ(Read(), std::string(c.Program) + " /autostart");
    }
}

// The desktop passes over an entry whose TryExec file is not there: a removed program is not
// started. The value is a plain string, without the command's quoting and percent signs.
TEST_F(AutostartTest, TheEntryNamesTheProgramThatMustBeThere) {
    // TryExec gets only the entry's string escaping: blanks, percent signs and quotes stay as they
    // are, a backslash is doubled and a tab becomes \t.
    const struct {
        const char* Program;
        const char* TryExecLine;
    } cases[] = {
        {"/usr/bin/varnholt", "TryExec=/usr/bin/varnholt"},
        {"/opt/my apps/100%/varnholt", "TryExec=/opt/my apps/100%/varnholt"},
        {"/opt/back\\slash/\"q\"", "TryExec=/opt/back\\\\slash/\"q\""},
        {"/opt/tab\there", "TryExec=/opt/tab\\there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Program);
        ASSERT_FALSE(platform::WriteAutostartValue("Test", c.Program, "/autostart"));
        EXPECT_NE(ReadFile(EntryFile).find(std::string("\n") + c.TryExecLine + "\n"),
                  std::string::npos)
            << ReadFile(EntryFile);
    }
}

// Removing "Test" leaves the unrelated "Other" entry in place. A second removal of the entry that
// is already gone still reports no error.
TEST_F(AutostartTest, RemovingTakesTheEntryAwayAndAMissingOneIsNoError) {
    ASSERT_FALSE(platform::WriteAutostartValue("Test", "/usr/bin/varnholt", "/autostart"));
    ASSERT_FALSE(platform::WriteAutostartValue("Other", "/usr/bin/other", ""));
    EXPECT_FALSE(platform::RemoveAutostartValue("Test"));
    EXPECT_EQ(Read(), "");
    EXPECT_FALSE(platform::RemoveAutostartValue("Test"));
    EXPECT_EQ(TreeOf(Temp / "config/autostart"), std::set<std::string>{"Other.desktop"});
}

// The second write replaces the first in full; with empty arguments, Exec holds only the program.
// Afterwards the folder holds just Test.desktop, so no temporary file is left beside it.
TEST_F(AutostartTest, TheEntryIsAWholeDesktopEntryReplacedInOneStep) {
    ASSERT_FALSE(platform::WriteAutostartValue("Test", "/usr/bin/old", "/autostart"));
    ASSERT_FALSE(platform::WriteAutostartValue("Test", "/usr/bin/varnholt", ""));
    EXPECT_EQ(ReadFile(EntryFile), "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Test\n"
                                   "Comment=Back up folders to network storage\n"
                                   "Exec=/usr/bin/varnholt\n"
                                   "TryExec=/usr/bin/varnholt\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(TreeOf(Temp / "config/autostart"), std::set<std::string>{"Test.desktop"});
}

// Only an Exec key inside the [Desktop Entry] group counts. Other groups, keys before any group,
// comment lines and localised keys such as Exec[de] are ignored. Blanks around the equals sign and
// a carriage return are dropped. Only the quoted program is unescaped, with \s read as a blank;
// the arguments after it come back as written, and an unclosed quote runs to the line end.
TEST_F(AutostartTest, OnlyTheExecKeyOfTheEntryGroupIsTheCommand) {
    const struct {
        const char* Name;
        const char* Content;
        const char* Value;
    } cases[] = {
        {"no Exec", "[Desktop Entry]\nName=Test\n", ""},
        {"empty file", "", ""},
        {"Exec of another group",
         "[Desktop Action New]\nExec=/usr/bin/a\n[Desktop Entry]\nName=Test\n", ""},
        {"Exec before any group", "Exec=/usr/bin/a\n[Desktop Entry]\n", ""},
        {"blanks around the equals sign, CR LF line ends",
         "[Desktop Entry]\r\nExec = /usr/bin/a /autostart\r\n", "/usr/bin/a /autostart"},
        {"comments and localised keys are other keys",
         "[Desktop Entry]\n# Exec=/usr/bin/a\nExec[de]=/usr/bin/b\nExec=/usr/bin/c\n",
         "/usr/bin/c"},
        {"a blank written as \\s", "[Desktop Entry]\nExec=\"/opt/a\\sb/v\" -x\n", "/opt/a b/v -x"},
        {"a dollar sign with one backslash", "[Desktop Entry]\nExec=\"/opt/\\$x/v\"\n",
         "/opt/$x/v"},
        {"arguments stay as written", "[Desktop Entry]\nExec=/usr/bin/a \"%f\" 100%%\n",
         "/usr/bin/a \"%f\" 100%%"},
        {"an unclosed quote takes the rest", "[Desktop Entry]\nExec=\"/opt/a b\n", "/opt/a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(EntryFile, c.Content);
        EXPECT_EQ(Read(), c.Value);
    }
}

// Reading also makes the autostart folder, so a missing entry yields an empty value and leaves the
// folder in place.
TEST_F(AutostartTest, AMissingEntryIsEmptyAndTheMissingFolderIsMade) {
    EXPECT_EQ(Read(), "");
    EXPECT_TRUE(stdfs::is_directory(Temp / "config/autostart"));
}

// A folder standing where the entry file belongs makes the read fail with is_a_directory, and the
// value comes back empty.
TEST_F(AutostartTest, AnEntryThatCannotBeReadIsAnError) {
    stdfs::create_directories(EntryFile);
    std::string value;
    EXPECT_EQ(platform::ReadAutostartValue("Test", value), std::errc::is_a_directory);
    EXPECT_EQ(value, "");
}

// With XDG_CONFIG_HOME below a plain file, the folder path is still computed. Making it fails with
// not_a_directory, and so does each read or write that needs it.
TEST_F(AutostartTest, AFolderBelowAFileCannotBeMade) {
    WriteFile(Temp / "file", "not a folder");
    ScopedVariable blocked("XDG_CONFIG_HOME", (Temp / "file/config").c_str());
    EXPECT_EQ(platform::AutostartFolder(), Temp / "file/config/autostart");
    std::string value;
    EXPECT_EQ(platform::CreateAutostartFolder(), std::errc::not_a_directory);
    EXPECT_EQ(platform::ReadAutostartValue("Test", value), std::errc::not_a_directory);
    EXPECT_EQ(platform::WriteAutostartValue("Test", "/usr/bin/varnholt", "/autostart"),
              std::errc::not_a_directory);
}

} // namespace
} // namespace varnholt::test
