// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler's lock file removed from under a running daemon: another process can then take
// a new one and run the backups beside it. The daemon must notice before its next pass and
// leave the backups to that one until it lets go, so that no job runs in two places at once.
// The daemon is set up here as the daemon command sets it up; the other is a child process
// that holds the new lock.

#include "cli/cli_test_support.h"
#include "jobstore/instance_lock.h"
#include "scheduler/backup_thread.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

class LostLockTest : public CliJobsTest {
protected:
    void SetUp() override {
        CliJobsTest::SetUp();
        WriteFile(Temp / "one/one.txt", "one");
        stdfs::create_directories(Temp / "backup");
        ASSERT_EQ(RunCli({"add", Temp / "one", Temp / "backup/one"}).Status, cli::ExitOk);
        Daemon.LockJobFileWhileInUse();
        Daemon.LoadBackups();
        Thread.ScheduleUnderLock();
        Thread.Warned = [this](const std::string& message) { Warnings.push_back(message); };
        Thread.PassFailed = [this](const std::string& message) { Failures.push_back(message); };
        Thread.JobFinished = [this](std::int32_t id, bool, const std::string&) {
            Ran.push_back(id);
        };
    }

    const std::string Prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";
    TDmConfig Daemon;
    TBackupThread Thread{Daemon};
    std::vector<std::string> Warnings;
    std::vector<std::string> Failures;
    std::vector<std::int32_t> Ran;
};

TEST_F(LostLockTest, ADaemonWhoseLockAnotherProcessTookRunsNothingUntilItIsFree) {
    Thread.RunOnePass();
    ASSERT_EQ(Ran, std::vector<std::int32_t>{1});
    EXPECT_TRUE(Thread.RunsBackups());

    stdfs::remove(SchedulerLockPath());
    std::optional<ChildProcess> other;
    other.emplace(
        std::vector<std::string>{HoldSchedulerLockRole, Prefix, Temp / "config", Temp / "release"});
    std::string line;
    ASSERT_TRUE(other->ReadLine(line)) << other->Output();
    ASSERT_EQ(line, "held");
    ASSERT_EQ(RunCli({"force", "1"}).Status, cli::ExitOk);

    Thread.RunOnePass();
    EXPECT_EQ(Ran, std::vector<std::int32_t>{1}) << "left to the other";
    EXPECT_FALSE(Thread.RunsBackups());
    EXPECT_EQ(SyncProgress.StatusText.Get(), ScheduledElsewhereText);

    WriteFile(Temp / "release", "");
    EXPECT_EQ(other->Wait(), 0) << other->Output();
    Thread.RunOnePass();
    EXPECT_EQ(Ran, (std::vector<std::int32_t>{1, 1})) << "the forced job runs here again";
    EXPECT_TRUE(Thread.RunsBackups());
    EXPECT_TRUE(Failures.empty()) << Failures[0];
    EXPECT_TRUE(Warnings.empty()) << Warnings[0];
}

TEST_F(LostLockTest, ALockFileRemovedWhileNobodyElseTookItIsTakenAnewAndTold) {
    Thread.RunOnePass();
    stdfs::remove(SchedulerLockPath());
    Thread.RunOnePass();
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find("was removed or replaced while this instance held it; it is "
                               "taken anew"),
              std::string::npos)
        << Warnings[0];
    EXPECT_TRUE(stdfs::exists(SchedulerLockPath()));
}

} // namespace
} // namespace varnholt::test
