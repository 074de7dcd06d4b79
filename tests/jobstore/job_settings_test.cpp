// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of each job in jobs.ini beside the job file.

#include "jobstore/job_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace varnholt::test {
namespace {

// Takes keep days and versions, then hold files and percent, in the order the aggregate fields are
// set.
JobSettings Settings(int days, int versions, std::int64_t files, int percent) {
    JobSettings settings;
    settings.Keep = {days, versions};
    settings.Hold = {files, percent};
    return settings;
}

class JobSettingsTest : public ::testing::Test {
protected:
    std::string JobFile() const { return Temp / "backups.csv"; }
    std::string IniPath() const { return Temp / "jobs.ini"; }
    TempFolder Temp;
};

TEST_F(JobSettingsTest, EachJobKeepsItsOwnSectionThroughWritesAndRemovals) {
    EXPECT_EQ(JobSettingsPath(JobFile()), IniPath());
    // With no jobs.ini every job reads as the defaults, which the next line pins as 30 days, 3
    // versions, 50 files and 25 percent.
    EXPECT_EQ(ReadJobSettings(JobFile(), 3), JobSettings{}) << "no file: the defaults";
    EXPECT_EQ(JobSettings{}, Settings(30, 3, 50, 25));

    ASSERT_FALSE(WriteJobSettings(JobFile(), 3, Settings(0, 1, 10, 100)));
    ASSERT_FALSE(WriteJobSettings(JobFile(), 5, Settings(7, 0, 1, 1)));
    // Rewriting job 3 replaces its section, and the expected text shows the new section placed
    // after job 5's.
    ASSERT_FALSE(WriteJobSettings(JobFile(), 3, Settings(60, 2, 20, 50)));
    EXPECT_EQ(ReadJobSettings(JobFile(), 3), Settings(60, 2, 20, 50));
    EXPECT_EQ(ReadJobSettings(JobFile(), 5), Settings(7, 0, 1, 1));
    EXPECT_EQ(ReadJobSettings(JobFile(), 4), JobSettings{});
    // Each written section lists all four names in a fixed order, one "name = value" line each.
    EXPECT_EQ(ReadFile(IniPath()), "[job 5]\nkeep_days = 7\nkeep_versions = 0\nhold_files = 1\n"
                                   "hold_percent = 1\n"
                                   "[job 3]\nkeep_days = 60\nkeep_versions = 2\nhold_files = 20\n"
                                   "hold_percent = 50\n");

    // Forgetting job 5 removes its section, so it reads as the defaults again.
    ASSERT_FALSE(ForgetJobSettings(JobFile(), 5));
    EXPECT_EQ(ReadJobSettings(JobFile(), 5), JobSettings{});
    EXPECT_EQ(ReadJobSettings(JobFile(), 3), Settings(60, 2, 20, 50));
    // No file with the .saving suffix may remain beside jobs.ini once the calls have returned.
    EXPECT_FALSE(std::filesystem::exists(IniPath() + ".saving"));
}

TEST_F(JobSettingsTest, ALineWrittenByHandIsKeptAndOneThatCannotBeUsedIsToldAndDefaulted) {
    struct Case {
        const char* Name;
        const char* Text;
        JobSettings Expected;
        // The loop puts the ini path and " line " in front of each entry, so a message reads as
        // PATH line N: ....
        std::vector<std::string> Refusals; // each after "PATH line "
    };
    // The cases show a byte-order mark, CR LF, comments with # or ;, spaces and any letter case
    // being accepted, with names not given keeping their defaults. A section header must match
    // exactly, so [job 22] is not job 2. A refused value leaves its setting at the default even
    // after an earlier good one, and the line number counts from 1 with headers included. Days and
    // versions may be 0, files 1 up to 2147483647, percent 1 to 100.
    const Case cases[] = {
        {"as people write INI files",
         "\xEF\xBB\xBF# mine\r\n[Job 2]\r\n  Keep_Days = 10 ; ten\r\nHOLD_PERCENT=100\r\n",
         Settings(10, 3, 50, 100),
         {}},
        {"other sections are not this job's",
         "[job 1]\nkeep_days = 1\n[job 2]\nkeep_versions = 0\n[job 22]\nhold_files = 9\n",
         Settings(30, 0, 50, 25),
         {}},
        {"the lowest values",
         "[job 2]\nkeep_days=0\nkeep_versions=0\nhold_files=1\nhold_percent=1",
         Settings(0, 0, 1, 1),
         {}},
        {"negative days",
         "[job 2]\nkeep_days = -1\n",
         JobSettings{},
         {"2: \"keep_days = -1\" is not used: out of range 0 to 2147483647; keep_days takes its "
          "default"}},
        {"no files",
         "[job 2]\nhold_files = 0\n",
         JobSettings{},
         {"2: \"hold_files = 0\" is not used: out of range 1 to 2147483647; hold_files takes its "
          "default"}},
        {"a percent beyond 100",
         "[job 2]\nhold_percent = 101\n",
         JobSettings{},
         {"2: \"hold_percent = 101\" is not used: out of range 1 to 100; hold_percent takes its "
          "default"}},
        {"a percent of 0",
         "[job 2]\nhold_percent = 0\n",
         JobSettings{},
         {"2: \"hold_percent = 0\" is not used: out of range 1 to 100; hold_percent takes its "
          "default"}},
        {"a word",
         "[job 2]\nkeep_versions = few\n",
         JobSettings{},
         {"2: \"keep_versions = few\" is not used: not a whole number; keep_versions takes its "
          "default"}},
        {"a value refused after a good one",
         "[job 2]\nkeep_days = 5\nkeep_days = x\n",
         JobSettings{},
         {"3: \"keep_days = x\" is not used: not a whole number; keep_days takes its default"}},
        {"an unknown name",
         "[job 2]\nkeep = 5\n",
         JobSettings{},
         {"2: \"keep = 5\" is not used: no setting has this name (known: keep_days, "
          "keep_versions, hold_files, hold_percent)"}},
        {"no name = value",
         "[job 2]\nkeep_days\n",
         JobSettings{},
         {"2: \"keep_days\" is not used: no \"name = value\" line"}},
        {"another job's mistakes are its own", "[job 3]\nkeep_days = x\n", JobSettings{}, {}},
    };
    // Each case overwrites the whole file, so nothing carries over from the case before.
    for (const Case& c : cases) {
        WriteFile(IniPath(), c.Text);
        std::vector<std::string> refusals;
        // Refusals are gathered only into the vector passed here and only for job 2's section, so
        // another job's bad lines are not reported.
        EXPECT_EQ(ReadJobSettings(JobFile(), 2, &refusals), c.Expected) << c.Name;
        std::vector<std::string> expected;
        for (const std::string& refusal : c.Refusals)
            expected.push_back(IniPath() + " line " + refusal);
        EXPECT_EQ(refusals, expected) << c.Name;
    }
}

// A write replaces only its own job's section and keeps comments and other sections byte for byte;
// forgetting that job then removes its header and lines, leaving the rest as it was.
TEST_F(JobSettingsTest, AWriteKeepsTheOtherSectionsAsTheyWereWritten) {
    WriteFile(IniPath(), "# my notes\n[job 1]\nkeep_days = 9 # nine\n[job 2]\nkeep_days = 4\n");
    ASSERT_FALSE(WriteJobSettings(JobFile(), 2, Settings(1, 1, 1, 1)));
    EXPECT_EQ(ReadFile(IniPath()), "# my notes\n[job 1]\nkeep_days = 9 # nine\n"
                                   "[job 2]\nkeep_days = 1\nkeep_versions = 1\nhold_files = 1\n"
                                   "hold_percent = 1\n");
    ASSERT_FALSE(ForgetJobSettings(JobFile(), 2));
    EXPECT_EQ(ReadFile(IniPath()), "# my notes\n[job 1]\nkeep_days = 9 # nine\n");
}

} // namespace
} // namespace varnholt::test
