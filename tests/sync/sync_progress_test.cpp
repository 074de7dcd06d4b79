// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnholt {
namespace {

// Tests of the process-wide progress record SyncProgress, which every test shares, so SetUp calls
// ClearProgress to start each one from the state the process starts with. They show that
// ResetProgress only zeroes a run's figures and path and sets the status, while ClearProgress also
// empties the log and lowers every flag. Further tests cover the CR LF lines of the run log,
// counters past 32 bits, and texts that are never read half-written.
class SyncProgressTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProgress(); }
};

TEST_F(SyncProgressTest, ResetProgressSetsStatusZeroesCountersAndKeepsLogAndFlags) {
    AddLogLine("kept");
    SyncProgress.CurrentPath.Set("/somewhere");
    SyncProgress.FolderCount = 3;
    SyncProgress.FileCount = 4;
    SyncProgress.CopiedFiles = 5;
    SyncProgress.CopiedBytes = 6;
    SyncProgress.SyncAbort = true;
    SyncProgress.Paused = true;

    ResetProgress("Waiting...");

    EXPECT_EQ(SyncProgress.StatusText.Get(), "Waiting...");
    EXPECT_EQ(SyncProgress.CurrentPath.Get(), "");
    EXPECT_EQ(SyncProgress.FolderCount, 0);
    EXPECT_EQ(SyncProgress.FileCount, 0);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    // The log survives the reset, and AddLogLine has ended its one line with CR LF.
    EXPECT_EQ(SyncProgress.RunLog.Get(), "kept\r\n");
    EXPECT_TRUE(SyncProgress.SyncAbort) << "an abort is never lowered by a reset";
    EXPECT_TRUE(SyncProgress.Paused);
    // Lowered here so that this test leaves the record unpaused; the next SetUp's ClearProgress
    // lowers it too.
    SyncProgress.Paused = false;
}

TEST_F(SyncProgressTest, ClearProgressBringsBackEveryFieldAsTheProcessStartsIt) {
    SyncProgress.StatusText.Set("Backup #1 is running");
    SyncProgress.CurrentPath.Set("/somewhere");
    AddLogLine("a line");
    // One loop through pointers sets all six atomic counters, so none is left out of the check
    // below.
    for (std::atomic<std::int64_t>* counter :
         {&SyncProgress.FolderCount, &SyncProgress.FileCount, &SyncProgress.CopiedFiles,
          &SyncProgress.CopiedBytes, &SyncProgress.DeletedFiles, &SyncProgress.DeletedFolders})
        *counter = 7;
    for (std::atomic<bool>* flag : {&SyncProgress.Paused, &SyncProgress.BackupRunning,
                                    &SyncProgress.SyncAbort, &SyncProgress.WaitAbort})
        *flag = true;

    ClearProgress();

    EXPECT_EQ(SyncProgress.StatusText.Get(), "");
    EXPECT_EQ(SyncProgress.CurrentPath.Get(), "");
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    // ReadCounters hands back a plain snapshot of the counters, checked field by field.
    ProgressCounters counters = ReadCounters();
    for (std::int64_t counter :
         {counters.FolderCount, counters.FileCount, counters.CopiedFiles, counters.CopiedBytes,
          counters.DeletedFiles, counters.DeletedFolders})
        EXPECT_EQ(counter, 0);
    EXPECT_FALSE(SyncProgress.Paused);
    EXPECT_FALSE(SyncProgress.BackupRunning);
    EXPECT_FALSE(SyncProgress.SyncAbort);
    EXPECT_FALSE(SyncProgress.WaitAbort);
}

TEST_F(SyncProgressTest, AddLogLineAppendsLinesEndedByCrLfInCallOrder) {
    AddLogLine("first");
    EXPECT_EQ(SyncProgress.RunLog.Get(), "first\r\n");
    AddLogLine("second ||| x");
    EXPECT_EQ(SyncProgress.RunLog.Get(), "first\r\nsecond ||| x\r\n");
}

TEST_F(SyncProgressTest, CountersHold64BitValues) {
    // 5,000,000,000 is beyond a 32-bit counter's range, so the sum 5,000,000,001 only comes back
    // whole if the counter keeps 64 bits.
    SyncProgress.CopiedBytes += 5'000'000'000LL;
    SyncProgress.CopiedBytes += 1;
    EXPECT_EQ(SyncProgress.CopiedBytes.load(), 5'000'000'001LL);
}

TEST_F(SyncProgressTest, TextsAreNeverSeenHalfReplaced) {
    // The two texts differ in both letter and length, so a mix of them could not pass as either
    // one.
    const std::string a(4096, 'a');
    const std::string b(8192, 'b');
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            SyncProgress.CurrentPath.Set(i % 2 ? a : b);
        done = true;
    });
    while (!done) {
        std::string seen = SyncProgress.CurrentPath.Get();
        // Empty is allowed because ClearProgress emptied the path before the writer's first Set.
        ASSERT_TRUE(seen.empty() || seen == a || seen == b);
    }
    writer.join();
}

} // namespace
} // namespace varnholt
