// SPDX-License-Identifier: GPL-3.0-or-later
// The locks beside the job file: every process of the user that works on the same job file
// finds them, whatever its environment.

#include "jobstore/instance_lock.h"
#include "jobstore/job_file.h"
#include "support/app_data_folder.h"
#include "support/child_process.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace varnholt::test {
namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        OldPrefix = platform::OverrideInstanceLockPrefix(Prefix);
        for (const char* folder : {"runtime-a", "runtime-b"})
            stdfs::create_directories(Temp / folder);
    }
    void TearDown() override { platform::OverrideInstanceLockPrefix(OldPrefix); }

    bool Acquire(platform::SingleInstanceLock& lock) {
        bool held = false;
        EXPECT_FALSE(TakeInstanceLock(lock, held));
        return held;
    }

    // Starts a second process that takes the lock of the same job file, and waits until it
    // says whether it holds it. Its mutex (Windows) has the name given.
    std::string StartHolder(std::optional<ChildProcess>& holder, const std::string& prefix,
                            const char* role = HoldInstanceLockRole) {
        holder.emplace(std::vector<std::string>{role, prefix, Temp / "config", Temp / "release"});
        std::string line;
        EXPECT_TRUE(holder->ReadLine(line)) << holder->Output();
        return line;
    }

    void Release(std::optional<ChildProcess>& holder) {
        WriteFile(Temp / "release", "");
        EXPECT_EQ(holder->Wait(), 0) << holder->Output();
        holder.reset();
        stdfs::remove(Temp / "release");
    }

    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};
    // The mutex of this test alone (Windows), never the one of a running Varnholt.
    const std::string Prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";

private:
    std::string OldPrefix;
};

TEST_F(InstanceLockTest, TheLocksLiveBesideTheJobFileWhoseFolderTheyMake) {
    EXPECT_EQ(JobFileLockPath(), Temp / "config/zan/Varnholt/backups.csv.lock");
    EXPECT_EQ(SchedulerLockPath(), Temp / "config/zan/Varnholt/backups.csv.scheduler.lock");
    EXPECT_EQ(InstanceLockPath(), Temp / "config/zan/Varnholt/backups.csv.desktop.lock");
    platform::SingleInstanceLock lock;
    EXPECT_TRUE(Acquire(lock));
    EXPECT_EQ(lock.Path(), InstanceLockPath());
    EXPECT_TRUE(stdfs::is_regular_file(InstanceLockPath()));
    EXPECT_FALSE(stdfs::exists(JobFilePath())) << "the lock writes no job file";
}

TEST_F(InstanceLockTest, ProcessesInDifferentEnvironmentsExcludeEachOther) {
    // The runtime folder of each side, as a desktop session, cron, su or ssh leave it: a
    // folder of their own, or none at all. Another logon session (Windows) has mutexes of
    // its own, which the holder's name stands for.
    const struct {
        const char* Name;
        std::optional<std::string> Holder;
        std::optional<std::string> Here;
        bool OtherSession = false;
    } cases[] = {
        {"same runtime folder", "runtime-a", "runtime-a"},
        {"other runtime folders", "runtime-a", "runtime-b"},
        {"none for the holder", std::nullopt, "runtime-a"},
        {"none here", "runtime-a", std::nullopt},
        {"none on either side", std::nullopt, std::nullopt},
        {"another session", "runtime-a", "runtime-b", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts the holder with its runtime folder, or none.
        auto startWith = [&](std::optional<ChildProcess>& holder) {
            std::string path = c.Holder ? Temp / *c.Holder : std::string();
            ScopedVariable variable("XDG_RUNTIME_DIR", c.Holder ? path.c_str() : nullptr);
            return StartHolder(holder, c.OtherSession ? "OtherSession-" + Prefix : Prefix);
        };
        std::string here = c.Here ? Temp / *c.Here : std::string();
        ScopedVariable variable("XDG_RUNTIME_DIR", c.Here ? here.c_str() : nullptr);
        std::optional<ChildProcess> holder;
        ASSERT_EQ(startWith(holder), "held");
        platform::SingleInstanceLock lock;
        EXPECT_FALSE(Acquire(lock));
        Release(holder);
        EXPECT_TRUE(Acquire(lock)) << "held here once the other process let go";

        // And the other way round: held here, not there.
        EXPECT_EQ(startWith(holder), "not held");
        Release(holder);
    }
}

// A file held open on Windows is not gone until it is closed.
#ifndef _WIN32
TEST_F(InstanceLockTest, ASchedulerLockFileRemovedOrReplacedIsNoticedAndTakenAnew) {
    const struct {
        const char* Name;
        std::function<void(const std::string& path)> Do;
        bool StillAtPath;
    } cases[] = {
        {"left alone", [](const std::string&) {}, true},
        {"removed", [](const std::string& path) { stdfs::remove(path); }, false},
        {"its folder removed",
         [](const std::string& path) { stdfs::remove_all(stdfs::path(path).parent_path()); },
         false},
        {"replaced by another file",
         [&](const std::string& path) {
             WriteFile(Temp / "other.lock", "");
             stdfs::rename(Temp / "other.lock", path);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::FileLock lock;
        bool held = false;
        ASSERT_FALSE(TakeSchedulerLock(lock, held));
        ASSERT_TRUE(held);
        c.Do(SchedulerLockPath());
        bool same = !c.StillAtPath;
        EXPECT_FALSE(lock.StillAtPath(same));
        EXPECT_EQ(same, c.StillAtPath);

        LockCheck check = LockCheck::HeldElsewhere;
        EXPECT_FALSE(CheckSchedulerLock(lock, check));
        EXPECT_EQ(check, c.StillAtPath ? LockCheck::Held : LockCheck::TakenAnew);
        EXPECT_FALSE(lock.StillAtPath(same));
        EXPECT_TRUE(same) << "the lock holds the file at its path again";
        std::optional<ChildProcess> holder;
        EXPECT_EQ(StartHolder(holder, Prefix, HoldSchedulerLockRole), "not held")
            << "a later start finds it";
        Release(holder);
    }
}

TEST_F(InstanceLockTest, ASchedulerLockLostToAnotherProcessIsToldAndTakenAgainOnceFree) {
    platform::FileLock lock;
    bool held = false;
    ASSERT_FALSE(TakeSchedulerLock(lock, held));
    ASSERT_TRUE(held);
    stdfs::remove(SchedulerLockPath());
    std::optional<ChildProcess> holder;
    ASSERT_EQ(StartHolder(holder, Prefix, HoldSchedulerLockRole), "held");

    LockCheck check = LockCheck::Held;
    EXPECT_FALSE(CheckSchedulerLock(lock, check));
    EXPECT_EQ(check, LockCheck::HeldElsewhere);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(CheckSchedulerLock(lock, check));
    EXPECT_EQ(check, LockCheck::HeldElsewhere) << "still the other's";

    Release(holder);
    EXPECT_FALSE(CheckSchedulerLock(lock, check));
    EXPECT_EQ(check, LockCheck::TakenAnew);
    EXPECT_TRUE(lock.Held());
}
#endif

TEST_F(InstanceLockTest, TheJobFileLockWaitsForTheOtherHolderAndIsTakenOnTheFileAtItsPath) {
    stdfs::create_directories(stdfs::path(JobFileLockPath()).parent_path());
    platform::FileLock first;
    ASSERT_FALSE(first.Acquire(JobFileLockPath()));
    std::atomic<bool> taken{false};
    std::thread other([&] {
        platform::FileLock second;
        EXPECT_FALSE(second.Acquire(JobFileLockPath()));
        taken = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken) << "taken while the first held it";
    first.Release();
    other.join();
    EXPECT_TRUE(taken);
}

} // namespace
} // namespace varnholt::test
