// Each job's last outcome, in the outcomes folder beside the job file.

#include "job_store_support.h"
#include "jobstore/job_actions.h"
#include "jobstore/last_outcome.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

double At(int day, int hour, int minute, int second) {
    double value = 0;
    platform::EncodeDateTime({2026, 12, day, hour, minute, second, 0}, value);
    return value;
}

class LastOutcomeTest : public JobStoreTest {
protected:
    std::string JobFile() const { return CsvPath(); }
};

TEST_F(LastOutcomeTest, AnOutcomeIsReadBackAsItWasWrittenWhateverItsReason) {
    EXPECT_EQ(OutcomesFolder(JobFile()), Temp / "config/zan/Varnholt/outcomes");
    EXPECT_EQ(ReadLastOutcome(JobFile(), 4), std::nullopt);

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
        outcome.BytesCopied = 9223372036854775807LL;
        outcome.FilesDeleted = 3;
        outcome.Reason = c.Reason;
        outcome.LastSuccess = c.LastSuccess;
        ASSERT_FALSE(WriteLastOutcome(JobFile(), 4, outcome)) << c.Name;
        EXPECT_EQ(ReadLastOutcome(JobFile(), 4), outcome) << c.Name;
        EXPECT_EQ(ReadLastOutcome(JobFile(), 5), std::nullopt) << c.Name << ": another job";
    }
}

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
    const LastOutcome first = NextOutcome(std::nullopt, At(10, 8, 0, 0), RunResult::Failed);
    EXPECT_EQ(first.LastSuccess, std::nullopt);
    const LastOutcome good = NextOutcome(first, At(11, 8, 0, 0), RunResult::Ok);
    EXPECT_EQ(good.LastSuccess, At(11, 8, 0, 0));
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
    ASSERT_TRUE(RemoveBackup(*Store));

    EXPECT_EQ(ReadLastOutcome(JobFile(), gone), std::nullopt);
    EXPECT_EQ(ReadLastOutcome(JobFile(), kept), outcome);
    EXPECT_FALSE(KeepLastOutcome(*Store, gone, outcome)) << "removed while it ran";
    EXPECT_EQ(ReadLastOutcome(JobFile(), gone), std::nullopt);
    EXPECT_FALSE(ForgetLastOutcome(JobFile(), gone)) << "none kept is no failure";
}

} // namespace
} // namespace varnholt::test
