// SPDX-License-Identifier: GPL-3.0-or-later
// Whether the desktop program starts with the logon, in logon.ini beside the job file.

#include "jobstore/logon_setting.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnholt::test {
namespace {

// The file sits beside the job file. A missing file, a missing name or an unrecognised value such
// as maybe leave the setting on; no, OFF and 0 turn it off.
TEST(LogonSetting, OnUnlessTheFileTurnsItOff) {
    TempFolder temp;
    const std::string jobFile = temp / "backups.csv";
    EXPECT_EQ(LogonSettingPath(jobFile), temp / "logon.ini");
    EXPECT_TRUE(ReadStartWithLogon(jobFile)) << "no file";
    const struct {
        const char* Text;
        bool On;
    } cases[] = {
        {"start_with_logon = no\n", false},
        {"\xEF\xBB\xBF# mine\r\nStart_With_Logon=OFF ; not at logon\r\n", false},
        {"start_with_logon = false\nstart_with_logon = 1\n", true},
        {"start_with_logon = 0", false},
        {"start_with_logon = yes\n", true},
        {"start_with_logon = maybe\n", true},
        {"other = no\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The cases show the name matched in any case, a byte order mark, CR LF line ends and # or
        // ; comments skipped, and the later of two lines winning.
        WriteFile(temp / "logon.ini", c.Text);
        EXPECT_EQ(ReadStartWithLogon(jobFile), c.On);
    }
}

TEST(LogonSetting, WhatIsWrittenReadsBackBeforeTheJobFileIsThere) {
    TempFolder temp;
    const std::string jobFile = temp / "not yet/backups.csv";
    for (bool on : {false, true, false}) {
        // A false result means the write succeeded, even though the job file's folder did not
        // exist before the first write.
        ASSERT_FALSE(WriteStartWithLogon(jobFile, on));
        EXPECT_EQ(ReadStartWithLogon(jobFile), on);
    }
    EXPECT_EQ(ReadFile(temp / "not yet/logon.ini"), "start_with_logon = no\n");
    // The writes create only logon.ini, which holds the single line of the last value.
    EXPECT_EQ(TreeOf(temp / "not yet"), std::set<std::string>{"logon.ini"});
}

} // namespace
} // namespace varnholt::test
