// SPDX-License-Identifier: GPL-3.0-or-later
// Each job's last outcome, in the outcomes folder beside the job file.

#include "job_store_support.h"
#include "jobstore/job_actions.h"
#include "jobstore/last_outcome.h"
#include "jobstore/run_history.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// Turns a day, hour, minute and second of one fixed month into the store's double time value, with
// milliseconds at 0.
double At(int day, int hour, int minute, int second) {
    double value = 0;
    platform::EncodeDateTime({2026, 12, day, hour, minute, second, 0}, value);
    return value;
}

class LastOutcomeTest : public JobStoreTest {
protected:
    // The outcome functions find their folder from this job file path.
    std::string JobFile() const { return CsvPath(); }
};

TEST_F(LastOutcomeTest, AnOutcomeIsReadBackAsItWasWrittenWhateverItsReason) {
    // Outcomes go to an "outcomes" folder in the job file's folder. Job 4 has none yet.
    EXPECT_EQ(OutcomesFolder(JobFile()), Temp / "config/zan/Varnholt/outcomes");
    EXPECT_EQ(ReadLastOutcome(JobFile(), 4), std::nullopt);

    // Every outcome below must read back equal. Its reason's line breaks, backslashes, quotes, = #
    // ; and outer blanks must survive the file unchanged.
    const struct {
        const char* Name;
        RunResult Result;
        std::string Reason;
        std::optional<double> LastSuccess;
    } cases[] = {
        {"ok", RunResult::Ok, "", At(13, 18, 46, 2)},
        {"failed, never ran well", RunResult::Failed, "cannot read /a/x: Permission denied", {}},
        {"line breaks and backslashes", RunResult::Failed,
         "first\r\nsecond\nthird\\n not a break \\ = # ; \"quoted\"", At(1, 0, 0, 0)},
        {"held", RunResult::Held, "Held: the source is empty.", At(12, 9, 5, 59)},
        {"stopped", RunResult::Stopped, "", At(12, 9, 5, 59)},
        {"blanks at both ends", RunResult::Failed, "  spaced  ", {}},
    };
    for (const auto& c : cases) {
        LastOutcome outcome;
        outcome.Ended = At(13, 18, 46, 2);
        outcome.Result = c.Result;
        outcome.FilesChecked = 22000;
        outcome.FilesCopied = 12;
        // BytesCopied is the largest 64-bit value, so any narrowing of the counts would show.
        outcome.BytesCopied = 9223372036854775807LL;
        outcome.FilesDeleted = 3;
        outcome.Reason = c.Reason;
        outcome.LastSuccess = c.LastSuccess;
        // A false result from WriteLastOutcome means the write succeeded.
        ASSERT_FALSE(WriteLastOutcome(JobFile(), 4, outcome)) << c.Name;
        EXPECT_EQ(ReadLastOutcome(JobFile(), 4), outcome) << c.Name;
        // Job 5 still reads nothing, so each job's outcome is kept apart.
        EXPECT_EQ(ReadLastOutcome(JobFile(), 5), std::nullopt) << c.Name << ": another job";
    }
}

// Each case writes 7.outcome by hand. Only the first is read. It shows that CR LF line ends and
// unknown names are accepted, while a missing time or result, an unknown result word, a bad time
// or count, a line without =, or an empty file make the whole file read as no outcome.
TEST_F(LastOutcomeTest, AFileThatIsNoOutcomeReadsAsNone) {
    ASSERT_FALSE(platform::CreateFolderPath(OutcomesFolder(JobFile())));
    const struct {
        const char* Name;
        const char* Text;
        bool Read;
    } cases[] = {
        {"whole, CR LF, a name of a later version",
         "ended=2026-12-13 18:46:02\r\nresult=ok\r\n"
         "colour=green\r\n",
         true},
        {"no result", "ended=2026-12-13 18:46:02\n", false},
        {"no time", "result=failed\n", false},
        {"an unknown result", "ended=2026-12-13 18:46:02\nresult=maybe\n", false},
        {"a broken time", "ended=2026-13-13 18:46:02\nresult=ok\n", false},
        {"a broken count", "ended=2026-12-13 18:46:02\nresult=ok\ncopied=12x\n", false},
        {"a line without =", "ended=2026-12-13 18:46:02\nresult=ok\nhalf a line\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(platform::ReplaceFileContent(
            platform::JoinPath(OutcomesFolder(JobFile()), "7.outcome"), c.Text))
            << c.Name;
        EXPECT_EQ(ReadLastOutcome(JobFile(), 7).has_value(), c.Read) << c.Name;
    }
}

TEST_F(LastOutcomeTest, ARunThatFailsKeepsTheTimeOfTheLastOneThatWentThrough) {
    // With no earlier outcome, a failed run has no LastSuccess.
    const LastOutcome first = NextOutcome(std::nullopt, At(10, 8, 0, 0), RunResult::Failed);
    EXPECT_EQ(first.LastSuccess, std::nullopt);
    const LastOutcome good = NextOutcome(first, At(11, 8, 0, 0), RunResult::Ok);
    EXPECT_EQ(good.LastSuccess, At(11, 8, 0, 0));
    // An Ok run sets LastSuccess to its end time. Failed, Held and Stopped carry the earlier one
    // forward while Ended and Result change.
    for (RunResult result : {RunResult::Failed, RunResult::Held, RunResult::Stopped}) {
        const LastOutcome later = NextOutcome(good, At(12, 8, 0, 0), result);
        EXPECT_EQ(later.Ended, At(12, 8, 0, 0));
        EXPECT_EQ(later.Result, result);
        EXPECT_EQ(later.LastSuccess, At(11, 8, 0, 0));
    }
}

TEST_F(LastOutcomeTest, ARemovedJobsOutcomeGoesWithItAndNoneIsKeptForAJobThatIsGone) {
    const std::int32_t kept =
        AddBackupJob(*Store, Native("/src/a"), Native("/mnt/back/a"), 1, true);
    const std::int32_t gone =
        AddBackupJob(*Store, Native("/src/b"), Native("/mnt/back/b"), 1, true);
    LastOutcome outcome;
    outcome.Ended = At(13, 18, 46, 2);
    outcome.Result = RunResult::Failed;
    for (std::int32_t id : {kept, gone})
        ASSERT_TRUE(KeepLastOutcome(*Store, id, outcome));
    Store->KbmBackups.Locate("ID", gone);
    // RemoveBackup removes the job the cursor stands on, which Locate put on the second job.
    ASSERT_TRUE(RemoveBackup(*Store));

    EXPECT_EQ(ReadLastOutcome(JobFile(), gone), std::nullopt);
    EXPECT_EQ(ReadLastOutcome(JobFile(), kept), outcome);
    // Once the job is gone, KeepLastOutcome returns false and writes no file for it.
    EXPECT_FALSE(KeepLastOutcome(*Store, gone, outcome)) << "removed while it ran";
    EXPECT_EQ(ReadLastOutcome(JobFile(), gone), std::nullopt);
    // Forgetting an outcome that was never kept returns false, as a successful forget does.
    EXPECT_FALSE(ForgetLastOutcome(JobFile(), gone)) << "none kept is no failure";
}

// The history keeps the newest runs whole, as many as it keeps, and each log within its bound,
// so that the file stays small however often and however badly a job fails.
TEST_F(LastOutcomeTest, RunHistoryKeepsTheNewestRunsAndStaysBounded) {
    const std::string longLine(200, 'x');
    std::string hugeLog;
    // Lines of about 240 bytes, each ending in CR LF, are added until the log exceeds three times
    // RunHistoryLogBytes.
    while (hugeLog.size() < 3 * RunHistoryLogBytes)
        hugeLog += "cannot read /a/" + longLine + ": Permission denied\r\n";
    // Odd runs fail, with a reason that holds a line break. Ended's seconds equal the run number,
    // so every record can be told apart.
    for (int run = 1; run <= 14; ++run) {
        RunRecord record;
        record.Started = At(run, 10, 0, 0);
        record.Outcome.Ended = At(run, 10, 5, run);
        record.Outcome.Result = run % 2 ? RunResult::Failed : RunResult::Ok;
        record.Outcome.FilesCopied = run;
        record.Outcome.Reason = run % 2 ? "cannot read /a\nb: Permission denied" : "";
        record.Log = run == 14 ? hugeLog : "line of run " + std::to_string(run) + "\r\n";
        ASSERT_FALSE(AddToRunHistory(JobFile(), 4, record));
    }
    const std::vector<RunRecord> runs = ReadRunHistory(JobFile(), 4);
    // Only RunHistoryDepth runs remain, newest first: index 0 is run 14.
    ASSERT_EQ(runs.size(), RunHistoryDepth);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int run = 14 - static_cast<int>(i);
        SCOPED_TRACE(run);
        EXPECT_EQ(runs[i].Started, At(run, 10, 0, 0));
        EXPECT_EQ(runs[i].Outcome.Ended, At(run, 10, 5, run));
        EXPECT_EQ(runs[i].Outcome.FilesCopied, run);
        EXPECT_EQ(runs[i].Outcome.Reason, run % 2 ? "cannot read /a\nb: Permission denied" : "");
        if (run != 14) {
            EXPECT_EQ(runs[i].Log, "line of run " + std::to_string(run) + "\r\n");
        }
    }
    // The long log keeps its first whole lines and says what it left out.
    const std::string& cut = runs[0].Log;
    // The cut log stays within the bound, plus at most 100 bytes for the note on what was left
    // out.
    EXPECT_LE(cut.size(), RunHistoryLogBytes + 100);
    // Everything up to the cut log's last CR LF is a prefix of the original, so the cut falls at a
    // line end.
    EXPECT_TRUE(hugeLog.starts_with(cut.substr(0, cut.rfind("\r\n") + 2)));
    EXPECT_NE(cut.find("more bytes of this log are not kept"), std::string::npos);
    std::string file;
    ASSERT_FALSE(platform::ReadWholeFile(OutcomesFolder(JobFile()) + "/4.runs", file));
    // The raw logs together exceed three times RunHistoryLogBytes, yet the whole history file
    // stays under twice that.
    EXPECT_LT(file.size(), 2 * RunHistoryLogBytes);

    // Removing the job takes its history with it; a damaged record is passed over.
    ASSERT_FALSE(platform::ReplaceFileContent(OutcomesFolder(JobFile()) + "/5.runs",
                                              "run\nstarted=yesterday\nresult=ok\n"
                                              "run\nstarted=2026-12-01 10:00:00\n"
                                              "ended=2026-12-01 10:01:00\nresult=held\n"));
    // The first record in the hand-written file for job 5 has an unreadable start time and is
    // skipped. Only the held run is returned.
    ASSERT_EQ(ReadRunHistory(JobFile(), 5).size(), 1u);
    EXPECT_EQ(ReadRunHistory(JobFile(), 5)[0].Outcome.Result, RunResult::Held);
    // ForgetRunHistory returns false on success, after which job 4 has no runs.
    EXPECT_FALSE(ForgetRunHistory(JobFile(), 4));
    EXPECT_TRUE(ReadRunHistory(JobFile(), 4).empty());
}

} // namespace
} // namespace varnholt::test
