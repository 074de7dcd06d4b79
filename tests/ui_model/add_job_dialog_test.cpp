// SPDX-License-Identifier: GPL-3.0-or-later
// What "Add backup" decides before a job is added, over real folders: the question before a
// first run that would replace or delete files already in the target, the refusal of a target
// that overlaps another job's, the warning of a target that cannot be made now, and an
// interval that is no number of days.

#include "jobstore/job_actions.h"
#include "support/app_data_folder.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"
#include "sync/target_marker.h"
#include "ui_model/add_job_dialog.h"
#include "ui_model/first_run_preview.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace varnholt::test {
namespace {

using namespace ui_model;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets its own temporary folder, and the app data folder is pointed at its "config"
// subfolder. Members are built in declaration order, so Temp exists before AppData uses its path.
class AddJobDialogTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};

    // Reads the job file through a fresh job store rather than the config handed to AddNewJob, so
    // the count reflects only what was actually written to disk.
    std::size_t JobsInFile() {
        TDmConfig config;
        config.LoadBackups();
        return config.Jobs().size();
    }
};

TEST_F(AddJobDialogTest, AskedBeforeAFirstRunThatWouldChangeFilesInTheTarget) {
    const struct {
        const char* Name;
        bool Mirror;
        std::vector<const char*> TargetFiles; // "name=content"; "" makes an empty target
        bool Marker;                          // another job's marker in the target
        std::vector<std::string> Parts;       // what the question holds; none: nothing asked
    } cases[] = {
        {"no target", true, {}, false, {}},
        {"empty target", true, {""}, false, {}},
        {"up to date", true, {"same.txt=same"}, false, {}},
        {"mirror deletes and replaces",
         true,
         {"same.txt=same", "changed.txt=old", "extra.txt=x", "old/inner.txt=y"},
         false,
         {"The first mirror run would delete 2 files and replace 1 file there:", "    extra.txt\n",
          "    changed.txt\n", "    old\n", "Add the backup anyway?"}},
        {"copy deletes nothing", false, {"same.txt=same", "extra.txt=x"}, false, {}},
        {"copy replaces",
         false,
         {"changed.txt=old", "extra.txt=x"},
         false,
         {"The first copy run would replace 1 file there:", "    changed.txt\n"}},
        {"another job's backup",
         false,
         {"same.txt=same"},
         true,
         {"already holds the backup of job 7 (anna@desk, source /home/anna)",
          "Add the backup anyway?"}},
    };
    // Each case runs twice, once answering No and once Yes. Where no question is asked, the answer
    // is never used and the job is added both times.
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (yes ? ", yes" : ", no"));
            // Wipes the whole temporary folder, including the job file under config, so every pass
            // starts with no jobs and with the target built afresh.
            std::filesystem::remove_all(Temp / "");
            WriteFile(Temp / "src/same.txt", "same");
            WriteFile(Temp / "src/changed.txt", "new");
            const std::string target = Temp / "nas/backup";
            std::filesystem::create_directories(Temp / "nas");
            // Each entry is "name=content", split at the first "=". For example, "changed.txt=old"
            // writes changed.txt with content "old" into the target, which differs from the
            // source's "new". An empty entry only creates the target folder.
            for (const char* file : c.TargetFiles) {
                const std::string entry = file;
                if (entry.empty()) {
                    std::filesystem::create_directories(target);
                    continue;
                }
                const std::size_t equals = entry.find('=');
                WriteFile(target + "/" + entry.substr(0, equals), entry.substr(equals + 1));
            }
            // The same content and time on both sides: up to date.
            if (std::filesystem::exists(target + "/same.txt")) {
                SetModified(target + "/same.txt", 1'000'000'000);
                SetModified(Temp / "src/same.txt", 1'000'000'000);
            }
            // The marker's fields show up in the question as "job 7 (anna@desk, source
            // /home/anna)": the number, then the third field before "@" and the second after it,
            // then the source.
            if (c.Marker)
                ASSERT_FALSE(WriteMarker(target, {7, "desk", "anna", "/home/anna"}));
            TDmConfig config;
            std::vector<std::string> asked;
            // What the backups show in the run progress; the dry run leaves it as it was.
            SyncProgress.RunLog.Set("a line of the last run\r\n");
            SyncProgress.FileCount = 5;
            // The callback records each question and returns the answer for this pass. At most one
            // question is expected per case.
            const NewJobCheck check = AddNewJob(config, {Temp / "src", target, "7", "30", c.Mirror},
                                                [&](std::string_view question) {
                                                    asked.emplace_back(question);
                                                    return yes;
                                                });
            EXPECT_EQ(SyncProgress.RunLog.Get(), "a line of the last run\r\n");
            EXPECT_EQ(SyncProgress.FileCount, 5);
            EXPECT_EQ(check.Error, "");
            // On a count mismatch, the first question asked is printed so the failure shows what
            // was said.
            ASSERT_EQ(asked.size(), c.Parts.empty() ? 0u : 1u) << (asked.empty() ? "" : asked[0]);
            for (const std::string& part : c.Parts)
                EXPECT_TRUE(Holds(asked[0], part)) << asked[0] << "\n-- lacks --\n" << part;
            // A job is kept when nothing needed asking or the question was answered Yes. In the
            // "mirror deletes and replaces" case with No, nothing is written, so the job file
            // holds 0 jobs.
            const bool added = c.Parts.empty() || yes;
            EXPECT_EQ(check.Added, added);
            EXPECT_EQ(JobsInFile(), added ? 1u : 0u);
            // Asking changed nothing in the target.
            for (const std::string file : c.TargetFiles)
                if (!file.empty())
                    EXPECT_TRUE(
                        std::filesystem::exists(target + "/" + file.substr(0, file.find('='))))
                        << file;
        }
    }
}

// While a backup runs, the run progress is its own: the dialog plans nothing and says that the
// run itself will be held.
TEST_F(AddJobDialogTest, WhileABackupRunsATargetWithFilesAsksWithoutADryRun) {
    WriteFile(Temp / "src/a.txt", "a");
    WriteFile(Temp / "nas/backup/other.txt", "other");
    SyncProgress.RunLog.Set("the running job's line\r\n");
    // While the flag is set, the progress belongs to the running job, and the check must leave its
    // run log untouched.
    SyncProgress.BackupRunning = true;
    TDmConfig config;
    std::vector<std::string> asked;
    const NewJobCheck check =
        AddNewJob(config, {Temp / "src", Temp / "nas/backup", "7", "30", true},
                  [&](std::string_view question) {
                      asked.emplace_back(question);
                      return false;
                  });
    // The flag is cleared before any assertion can return early, so the shared progress state does
    // not leak into later tests.
    SyncProgress.BackupRunning = false;
    EXPECT_FALSE(check.Added);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(Holds(asked[0], "Its first run will be held")) << asked[0];
    EXPECT_EQ(SyncProgress.RunLog.Get(), "the running job's line\r\n");
}

TEST_F(AddJobDialogTest, RefusalsAndWarningsBeforeTheJobIsAdded) {
    const struct {
        const char* Name;
        std::string Target;
        std::string Interval;
        std::string Error;              // part of the refusal; "" for none
        std::vector<std::string> Asked; // the questions, answered No
    } cases[] = {
        {"inside another job's target",
         "nas/one/sub",
         "7",
         "The target folder lies inside the target of backup #1",
         {}},
        {"another job's target", "nas/one", "7", "is the target of backup #1", {}},
        {"holds another job's target", "nas", "7", "holds the target of backup #1", {}},
        {"weekly", "nas/two", "weekly", IntervalError("weekly"), {}},
        {"empty interval", "nas/two", "", IntervalError(""), {}},
        {"parent missing",
         "offline/share/two",
         "7",
         "",
         {MissingFolderQuestion(MissingTargetParentWarning(Temp / "offline/share/two"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Temp / "config");
        std::filesystem::create_directories(Temp / "src");
        std::filesystem::create_directories(Temp / "nas");
        TDmConfig config;
        // Every case starts with one job whose target is nas/one, so it becomes backup #1. The
        // three overlap cases lie inside it, equal it, or contain it.
        AddBackupJob(config, Temp / "other", Temp / "nas/one", 7, true);
        std::vector<std::string> asked;
        // Only the source, target and interval are given here. The "weekly" and "" intervals are
        // refused, and offline/share/two has no existing parent.
        const NewJobCheck check = AddNewJob(config, {Temp / "src", Temp / c.Target, c.Interval},
                                            [&](std::string_view question) {
                                                asked.emplace_back(question);
                                                return false;
                                            });
        // Holds with an empty part is always true, so this only checks the wording where a refusal
        // is expected. The next line makes sure no refusal appears where none is expected.
        EXPECT_TRUE(Holds(check.Error, c.Error)) << check.Error;
        EXPECT_EQ(check.Error.empty(), c.Error.empty()) << check.Error;
        // Only the missing-parent case asks anything. Its answer is No, so the file keeps just the
        // seeded job.
        EXPECT_EQ(asked, c.Asked);
        EXPECT_FALSE(check.Added);
        EXPECT_EQ(JobsInFile(), 1u);
    }
}

TEST(AddJobTexts, TheQuestionsKeepTheirFixedWordsAndSayTheCause) {
    EXPECT_EQ(IntervalError("weekly"),
              "Backup interval must be a whole number of days, not \"weekly\"");
    // The cause is capitalized, closed with ".", and followed by a blank line and "Add the backup
    // anyway?".
    EXPECT_EQ(MissingFolderQuestion("the folder /mnt/nas that is to hold the target folder is "
                                    "not there now"),
              "The folder /mnt/nas that is to hold the target folder is not there now.\n\nAdd "
              "the backup anyway?");
    // The delete question begins with its fixed words, then says what it keeps.
    EXPECT_TRUE(RemoveQuestion.starts_with("Do you want to delete backup?"));
    EXPECT_TRUE(Holds(std::string(RemoveQuestion), "files in its target folder stay"));
}

// Spaces around the number are dropped, and zero and negatives are read as given. "$1A" is
// 16+10=26 and "0x10" is 16. "2147483648" is one past the largest 32-bit int, so it yields
// nothing, as do trailing words and fractions.
TEST(AddJobTexts, TheIntervalIsAWholeNumberOfDaysOrNothing) {
    const struct {
        const char* Text;
        std::optional<std::int32_t> Days;
    } cases[] = {
        {"14", 14},     {" 14 ", 14}, {"0", 0},       {"-1", -1},         {"$1A", 26}, {"0x10", 16},
        {"weekly", {}}, {"", {}},     {"7 days", {}}, {"2147483648", {}}, {"1.5", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIntervalText(c.Text), c.Days) << c.Text;
}

} // namespace
} // namespace varnholt::test
