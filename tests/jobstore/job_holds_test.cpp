// SPDX-License-Identifier: GPL-3.0-or-later
// Held and approved jobs, in the holds folder beside the job file.

#include "job_store_support.h"
#include "jobstore/job_actions.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

class JobHoldsTest : public JobStoreTest {
protected:
    std::string JobFile() const { return CsvPath(); }
};

// The write, clear, approve and take calls below report success with false, as the ASSERT_FALSE
// checks show, while TakeApproval returns true only when an approval was there to take.
TEST_F(JobHoldsTest, AHoldStaysUntilClearedAndAnApprovalIsTakenOnce) {
    // The holds folder is named "holds" and sits in the same folder as the job file, e.g.
    // config/zan/Varnholt/backups.csv gives config/zan/Varnholt/holds.
    EXPECT_EQ(HoldsFolder(JobFile()), Temp / "config/zan/Varnholt/holds");
    EXPECT_EQ(ReadHold(JobFile(), 4), std::nullopt);
    // Clearing a job that holds nothing is not an error.
    EXPECT_FALSE(ClearHold(JobFile(), 4)) << "a job not held is cleared at once";

    ASSERT_FALSE(WriteHold(JobFile(), 4, "Held: the source is empty.\n"));
    EXPECT_EQ(ReadHold(JobFile(), 4), "Held: the source is empty.\n");
    EXPECT_EQ(ReadHold(JobFile(), 5), std::nullopt) << "another job";
    // A second hold replaces the first text rather than adding to it.
    ASSERT_FALSE(WriteHold(JobFile(), 4, "Held again.\n"));
    EXPECT_EQ(ReadHold(JobFile(), 4), "Held again.\n");
    ASSERT_FALSE(ClearHold(JobFile(), 4));
    EXPECT_EQ(ReadHold(JobFile(), 4), std::nullopt);

    EXPECT_FALSE(TakeApproval(JobFile(), 4));
    ASSERT_FALSE(Approve(JobFile(), 4));
    // Approving twice does not stack: the two approvals below yield a single true from
    // TakeApproval.
    ASSERT_FALSE(Approve(JobFile(), 4));
    EXPECT_FALSE(TakeApproval(JobFile(), 5));
    EXPECT_TRUE(TakeApproval(JobFile(), 4));
    EXPECT_FALSE(TakeApproval(JobFile(), 4)) << "used up";
}

// RemoveBackup must drop the removed job's settings, hold and approval, and leave another job's
// three untouched.
TEST_F(JobHoldsTest, ARemovedJobForgetsItsSettingsItsHoldAndItsApproval) {
    const std::int32_t kept =
        AddBackupJob(*Store, Native("/src/a"), Native("/mnt/back/a"), 1, true);
    const std::int32_t gone =
        AddBackupJob(*Store, Native("/src/b"), Native("/mnt/back/b"), 1, true);
    JobSettings settings;
    settings.Keep.Days = 9;
    for (std::int32_t id : {kept, gone}) {
        ASSERT_FALSE(WriteJobSettings(JobFile(), id, settings));
        ASSERT_FALSE(WriteHold(JobFile(), id, "held"));
        ASSERT_FALSE(Approve(JobFile(), id));
    }
    // RemoveBackup acts on the job the cursor stands on, so the cursor is first moved to the job
    // meant to go.
    Store->KbmBackups.Locate("ID", gone);
    ASSERT_TRUE(RemoveBackup(*Store));

    EXPECT_EQ(ReadJobSettings(JobFile(), gone), JobSettings{});
    EXPECT_EQ(ReadHold(JobFile(), gone), std::nullopt);
    EXPECT_FALSE(TakeApproval(JobFile(), gone));
    EXPECT_EQ(ReadJobSettings(JobFile(), kept), settings);
    EXPECT_EQ(ReadHold(JobFile(), kept), "held");
    EXPECT_TRUE(TakeApproval(JobFile(), kept));
}

} // namespace
} // namespace varnholt::test
