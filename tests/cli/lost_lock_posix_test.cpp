// The lock file removed from under a running daemon: a command started then takes a new lock
// and changes the job list beside the daemon. The daemon must notice, and none of its saves
// may lose what the other wrote. The daemon is set up here as the daemon command sets it up;
// the other is varnholt-cli in a child process, or a child process that holds the new lock.
// On Windows the instance also holds a named mutex, which a removed lock file does not give
// up: a second instance is refused there all the same, so nothing can change the job list
// behind the daemon's back.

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
        for (const char* name : {"one", "two"})
            WriteFile(Temp / name + "/" + name + ".txt", name);
        stdfs::create_directories(Temp / "backup");
        ASSERT_EQ(AddJob("one").Status, cli::ExitOk);
        bool held = false;
        ASSERT_FALSE(TakeInstanceLock(Lock, held));
        ASSERT_TRUE(held);
        Daemon.GuardWith(Lock);
        Daemon.LoadBackups();
        Thread.Warned = [this](const std::string& message) { Warnings.push_back(message); };
        Thread.PassFailed = [this](const std::string& message) { Failures.push_back(message); };
    }

    CliResult AddJob(const std::string& name) {
        return RunCli({"add", Temp / name, Temp / "backup/" + name});
    }

    // The sources of the jobs in the job file, and whether each ran.
    std::vector<std::string> JobsOnDisk() {
        TDmConfig config;
        config.LoadBackups();
        std::vector<std::string> jobs;
        for (const JobRecord& job : config.Jobs())
            jobs.push_back(
                stdfs::path(std::get<std::string>(job[JobField::Source]))
                    .parent_path()
                    .filename()
                    .string() +
                (std::holds_alternative<double>(job[JobField::LastUpdate]) ? " ran" : ""));
        return jobs;
    }

    const std::string Prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";
    platform::SingleInstanceLock Lock;
    TDmConfig Daemon;
    TBackupThread Thread{Daemon};
    std::vector<std::string> Warnings;
    std::vector<std::string> Failures;
};

TEST_F(LostLockTest, AJobAddedWhileTheLockFileWasGoneSurvivesTheDaemonAndRuns) {
    stdfs::remove(InstanceLockPath());
    // Another process (of another logon session on Windows, whose mutexes are its own).
    ChildProcess add({RunCliRole, "OtherSession-" + Prefix, Temp / "config", "add", Temp / "two",
                      Temp / "backup/two"});
    ASSERT_EQ(add.Wait(), cli::ExitOk) << "nothing held the new lock file: " << add.Output();

    Thread.RunOnePass();
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find("was removed or replaced while this instance held it; it is "
                               "taken anew"),
              std::string::npos)
        << Warnings[0];
    EXPECT_TRUE(Failures.empty()) << Failures[0];
    Daemon.SaveBackupsOnShutdown();
    EXPECT_EQ(JobsOnDisk(), (std::vector<std::string>{"one ran", "two ran"}));
    EXPECT_TRUE(stdfs::exists(Temp / "backup/two/two.txt"));

    CliResult later = AddJob("three");
    EXPECT_EQ(later.Status, cli::ExitFailed) << "the daemon holds the lock file again";
    EXPECT_NE(later.Err.find("another Varnholt instance is running"), std::string::npos)
        << later.Err;
}

TEST_F(LostLockTest, ADaemonWhoseLockAnotherProcessTookWritesNothingUntilItIsFree) {
    stdfs::remove(InstanceLockPath());
    std::optional<ChildProcess> other;
    // Of another logon session on Windows, whose mutexes are its own.
    other.emplace(std::vector<std::string>{HoldInstanceLockRole, "OtherSession-" + Prefix,
                                           Temp / "config", Temp / "release"});
    std::string line;
    ASSERT_TRUE(other->ReadLine(line)) << other->Output();
    ASSERT_EQ(line, "held");
    const std::string before = ReadFile(JobFile());

    Thread.RunOnePass();
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_NE(Failures[0].find("another Varnholt instance holds the new one"), std::string::npos)
        << Failures[0];
    EXPECT_THROW(Daemon.SaveBackupsOnShutdown(), JobStoreError);
    EXPECT_EQ(ReadFile(JobFile()), before) << "no job ran and nothing was saved";
    EXPECT_FALSE(stdfs::exists(Temp / "backup/one"));

    WriteFile(Temp / "release", "");
    EXPECT_EQ(other->Wait(), 0) << other->Output();
    Thread.RunOnePass();
    EXPECT_EQ(Failures.size(), 1u);
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_NE(Warnings[0].find("taken anew"), std::string::npos) << Warnings[0];
    EXPECT_EQ(JobsOnDisk(), (std::vector<std::string>{"one ran"}));
}

} // namespace
} // namespace varnholt::test
