// SPDX-License-Identifier: GPL-3.0-or-later
// The real backup thread making passes while another thread changes the job list as the user
// interface does: adding, forcing and removing jobs, saving and reading the table. Run under
// ThreadSanitizer too; the end state must be whole whatever the interleaving was.

#include "jobstore/job_actions.h"
#include "jobstore/job_store_support.h"
#include "scheduler/backup_thread.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace varnholt::test {
namespace {

class BackupThreadStressTest : public JobStoreTest {
protected:
    void SetUp() override {
        JobStoreTest::SetUp();
        ClearProgress();
    }
    void TearDown() override {
        Thread.reset(); // ends a running thread before the store goes
        SyncProgress.SyncAbort = false;
        SyncProgress.WaitAbort = false;
        JobStoreTest::TearDown();
    }

    // A pass that begins after everything done so far, and its end. A request made while a
    // pass runs is absorbed by it, so the request waits for the count-down.
    void FreshPass() {
        ASSERT_TRUE(Eventually([&] { return Thread->WaitCounter.load() != 0; }));
        std::int64_t passes = Thread->PassCount;
        Thread->CheckNow();
        ASSERT_TRUE(Eventually([&] { return Thread->PassCount > passes; })) << "no pass ended";
    }

    std::unique_ptr<TBackupThread> Thread;
};

TEST_F(BackupThreadStressTest, PassesAndJobChangesInterleaveAndLeaveAWholeTable) {
    constexpr int Sources = 3;
    constexpr int Iterations = 150;
    for (int s = 0; s < Sources; ++s) {
        std::string source = Temp / ("src" + std::to_string(s));
        for (int f = 0; f < 4; ++f)
            WriteFile(source + "/f" + std::to_string(f), std::string(100 * f + s, 'a' + s));
        WriteFile(source + "/sub/g", "below " + std::to_string(s));
    }
    stdfs::create_directories(Temp / "backup");
    auto sourceOf = [&](int n) { return Temp / ("src" + std::to_string(n % Sources)); };
    for (int n = 0; n < 3; ++n)
        AddBackupJob(*Store, sourceOf(n), Temp / ("backup/first" + std::to_string(n)), 0, n != 1);

    Thread = std::make_unique<TBackupThread>(*Store);
    // A clock a second further on at each reading: with an interval of 0 days every job is
    // due at every pass.
    auto readings = std::make_shared<std::atomic<std::int64_t>>(0);
    const double noon = DateTimeOf(2024, 6, 3, 12);
    Thread->Now = [readings, noon] { return noon + static_cast<double>((*readings)++) / 86400.0; };
    std::mutex guard;
    std::vector<std::string> failures;
    Thread->PassFailed = [&](const std::string& message) {
        std::lock_guard lock(guard);
        failures.push_back(message);
    };
    Thread->Init();
    ASSERT_TRUE(Eventually([&] { return Thread->WaitCounter < TicksPerCount; }));

    // The user interface: one change or read at each step, a pass asked for at every step, and
    // now and then a wait until a pass has ended, so that passes and changes overlap.
    std::int64_t passesSeen = 0;
    for (int i = 0; i < Iterations; ++i) {
        Thread->CheckNow();
        int count = Store->KbmBackups.RecordCount();
        switch (i % 5) {
        case 0:
            if (count < 6) {
                std::string target = Temp / ("backup/job" + std::to_string(i));
                AddBackupJob(*Store, sourceOf(i), target, 0, i % 3 != 0);
                break;
            }
            [[fallthrough]];
        case 1:
            if (count > 1) {
                auto unit = Store->LockUnit();
                Store->KbmBackups.MoveTo(i % count);
                RemoveBackup(*Store);
                break;
            }
            [[fallthrough]];
        case 2: {
            auto unit = Store->LockUnit();
            Store->KbmBackups.MoveTo(i % count);
            ForceBackup(*Store);
            break;
        }
        case 3: {
            auto unit = Store->LockUnit();
            Store->SaveBackups();
            break;
        }
        default: {
            // What the grid shows: every job through the interface's cursor.
            auto unit = Store->LockUnit();
            std::set<std::int32_t> ids;
            for (Store->KbmBackups.First(); !Store->KbmBackups.Eof(); Store->KbmBackups.Next())
                ids.insert(Store->KbmBackups.FieldByName("ID").AsInteger());
            EXPECT_EQ(static_cast<int>(ids.size()), Store->KbmBackups.RecordCount());
            break;
        }
        }
        if (i % 10 == 9) {
            ASSERT_TRUE(Eventually([&] { return Thread->PassCount > passesSeen; }))
                << "no pass ended near step " << i;
            passesSeen = Thread->PassCount;
        }
    }
    FreshPass();
    Thread->Terminate();
    ASSERT_TRUE(Eventually([&] { return Thread->Finished(); })) << "the run did not end";
    Thread->WaitFor();

    {
        std::lock_guard lock(guard);
        EXPECT_TRUE(failures.empty()) << failures.front();
    }
    TDmConfig reader;
    reader.UseDateTimeFormats(DayMonthYear);
    reader.LoadBackups();
    const std::vector<JobRecord> jobs = Store->Jobs();
    EXPECT_EQ(Dump(reader.Jobs()), Dump(jobs)) << "the file holds the table";
    EXPECT_EQ(reader.LastBackupID, Store->LastBackupID);
    ASSERT_FALSE(jobs.empty());
    std::set<std::int32_t> ids;
    for (const JobRecord& job : jobs) {
        const auto* id = std::get_if<std::int32_t>(&job[JobField::ID]);
        ASSERT_NE(id, nullptr) << "a job without an ID: " << Dump(job);
        EXPECT_TRUE(ids.insert(*id).second) << "ID " << *id << " twice";
        EXPECT_NE(FieldValueText(job[JobField::Status], {}), "R") << Dump(job);
        if (!std::holds_alternative<double>(job[JobField::LastUpdate]))
            continue;
        const std::string source = FieldValueText(job[JobField::Source], {});
        const std::string target = FieldValueText(job[JobField::Target], {});
        ASSERT_EQ(BackupTreeOf(target), TreeOf(source)) << Dump(job);
        for (const std::string& entry : TreeOf(source))
            if (!entry.ends_with("/")) {
                EXPECT_EQ(ReadFile(target + entry), ReadFile(source + entry)) << entry;
            }
    }
    EXPECT_GE(Thread->PassCount, Iterations / 10 + 1);
}

} // namespace
} // namespace varnholt::test
