// SPDX-License-Identifier: GPL-3.0-or-later
// What the window remembers of each job's last run: the failure it names, and the texts.

#include "platform/local_time.h"
#include "ui_model/job_outcomes.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

double At(int hour, int minute) {
    double value = 0;
    platform::EncodeDateTime({2026, 12, 13, hour, minute, 5, 0}, value);
    return value;
}

TEST(JobOutcomes, TheLastFailureStaysNamedUntilItsJobRunsAgainOrGoes) {
    JobOutcomes outcomes;
    EXPECT_EQ(outcomes.Of(3), nullptr);
    outcomes.Record(3, false, "cannot read /a/x: Permission denied\r\n-1 ||| /a/ ||| /b/\r\n",
                    At(14, 2));
    outcomes.Record(4, true, "", At(14, 3));
    ASSERT_EQ(outcomes.LastFailure(), 3);
    EXPECT_EQ(FailureText(3, *outcomes.Of(3)),
              "Backup #3 failed at 14:02: cannot read /a/x: Permission denied");
    EXPECT_FALSE(outcomes.Of(4)->Failed);

    // The job runs again: the news is gone, the row keeps its mark until the run ends.
    outcomes.Started(3);
    EXPECT_FALSE(outcomes.LastFailure());
    EXPECT_TRUE(outcomes.Of(3)->Failed);
    outcomes.Record(3, true, "", At(14, 20));
    EXPECT_FALSE(outcomes.Of(3)->Failed);

    // A run with no line at all still says why; a removed job is forgotten.
    outcomes.Record(5, false, "", At(9, 7));
    EXPECT_EQ(FailureText(5, *outcomes.Of(5)),
              "Backup #5 failed at 09:07: source or target folder not reachable");
    outcomes.KeepOnly({3, 4});
    EXPECT_EQ(outcomes.Of(5), nullptr);
    EXPECT_FALSE(outcomes.LastFailure());
    EXPECT_NE(outcomes.Of(3), nullptr);
}

LastOutcome Kept(RunResult result, const char* reason, double ended) {
    LastOutcome kept;
    kept.Ended = ended;
    kept.Result = result;
    kept.Reason = reason;
    return kept;
}

TEST(JobOutcomes, AFailureIsToldWhenItAppearsOrItsReasonChangesNotAtEveryCheck) {
    const JobOutcome failed{true, At(14, 2), "target not reachable"};
    const JobOutcome otherReason{true, At(14, 17), "cannot read /a/x"};
    const JobOutcome well{false, At(14, 2), ""};
    const JobOutcome sameAgain{true, At(14, 17), failed.Reason};
    const struct {
        const char* Name;
        const JobOutcome* Before;
        const JobOutcome& Now;
        bool Told;
    } cases[] = {
        {"first failure", nullptr, failed, true},
        {"after a run that went well", &well, failed, true},
        {"the same failure again", &failed, sameAgain, false},
        {"another reason", &failed, otherReason, true},
        {"a run that went well", &failed, well, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotifiesFailure(c.Before, c.Now), c.Told) << c.Name;
}

TEST(JobOutcomes, KeptOutcomesNameTheLatestFailureAndTellOnlyWhatIsNew) {
    JobOutcomes outcomes;
    // As read at start: the failure that ended last is named.
    EXPECT_TRUE(outcomes.Take(3, Kept(RunResult::Failed, "target not reachable", At(9, 0))));
    EXPECT_TRUE(outcomes.Take(4, Kept(RunResult::Failed, "", At(10, 0))));
    EXPECT_FALSE(outcomes.Take(5, Kept(RunResult::Ok, "", At(11, 0))));
    EXPECT_EQ(outcomes.LastFailure(), 4);
    EXPECT_EQ(outcomes.Of(4)->Reason, NoReason);
    ASSERT_TRUE(outcomes.Of(5)->Kept);
    EXPECT_FALSE(outcomes.Of(5)->Failed);

    // Read again unchanged, nothing is new; the job that runs again is no longer the news.
    outcomes.Started(4);
    EXPECT_FALSE(outcomes.Take(4, Kept(RunResult::Failed, "", At(10, 0))));
    EXPECT_FALSE(outcomes.LastFailure());
    // It fails the same way again: named again, not told again.
    EXPECT_FALSE(outcomes.Take(4, Kept(RunResult::Failed, "", At(10, 15))));
    EXPECT_EQ(outcomes.LastFailure(), 4);
    EXPECT_TRUE(outcomes.Take(4, Kept(RunResult::Failed, "disk full", At(10, 30))));
    EXPECT_FALSE(outcomes.Take(4, Kept(RunResult::Ok, "", At(10, 45))));
    EXPECT_FALSE(outcomes.LastFailure());
}

TEST(JobOutcomes, TellsARunningJobsFilesInGroupsOfThree) {
    const struct {
        std::int64_t Files;
        const char* Text;
    } cases[] = {
        {0, "Backup #3 is running \u2014 0 files"},
        {1, "Backup #3 is running \u2014 1 file"},
        {999, "Backup #3 is running \u2014 999 files"},
        {1234, "Backup #3 is running \u2014 1,234 files"},
        {1234567, "Backup #3 is running \u2014 1,234,567 files"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningText("Backup #3 is running", c.Files), c.Text) << c.Files;
}

TEST(JobOutcomes, ARowsToolTipGivesTheFullDateInTheJobFilesFormats) {
    JobOutcome outcome{true, At(14, 2), "source folder not reachable: /mnt/nas/Photos/"};
    EXPECT_EQ(FailureToolTip(outcome, {"%Y-%m-%d", "%H:%M:%S"}),
              "Last run failed at 2026-12-13 14:02:05: source folder not reachable: "
              "/mnt/nas/Photos/");
}

} // namespace
} // namespace varnholt::ui_model
