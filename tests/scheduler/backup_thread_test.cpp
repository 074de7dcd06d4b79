// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/backup_thread.h"

#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "jobstore/job_store_support.h"
#include "jobstore/last_outcome.h"
#include "support/eventually.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnholt::test {
namespace {

// What the thread told about one job, with the shared progress as it stood at that moment.
struct Finish {
    std::int32_t Id;
    bool Ok;
    std::string Log;
    // These are the progress counters at the moment JobFinished was called. They run on over the
    // whole pass, so they are not one job's own counts.
    std::int64_t FileCount;
    std::int64_t CopiedFiles;
    std::int64_t CopiedBytes;
    bool BackupRunning;
    std::string StatusText;
};

// The result is the text in the field, "<null>" for no value, or "<not a text>" for a value of any
// other kind. That way one string comparison covers all three states.
std::string TextOf(const JobRecord& job, JobField field) {
    const FieldValue& value = job[field];
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return std::holds_alternative<std::monostate>(value) ? "<null>" : "<not a text>";
}

// The result is the date held as a double, or nullopt when the field holds anything else, such as
// no value.
std::optional<double> LastUpdateOf(const JobRecord& job) {
    if (const auto* date = std::get_if<double>(&job[JobField::LastUpdate]))
        return *date;
    return std::nullopt;
}

// Many small files, so that a run lasts long enough to be cut short or changed meanwhile.
void WriteManyFiles(const std::string& folder, int count) {
    // The files are named f0 to f(count-1), and each holds one byte.
    for (int i = 0; i < count; ++i)
        WriteFile(folder + "/f" + std::to_string(i), "x");
}

class BackupThreadTest : public JobStoreTest {
protected:
    void SetUp() override {
        JobStoreTest::SetUp();
        // The progress is shared by every thread and every test, so it starts each test cleared.
        ClearProgress();
        Noon = DateTimeOf(2024, 6, 3, 12);
        Thread = NewThread(*Store);
    }

    void TearDown() override {
        Thread.reset(); // ends a running thread before the store goes
        JobStoreTest::TearDown();
    }

    // A thread on the fixed clock Noon that records what it tells.
    std::unique_ptr<TBackupThread> NewThread(TDmConfig& store) {
        // JobFinished runs on the backup thread. It takes a snapshot of the shared progress and
        // records it under Guard, because the test thread reads the same vectors.
        auto thread = std::make_unique<TBackupThread>(store);
        thread->Now = [this] { return Noon; };
        thread->JobFinished = [this](std::int32_t id, bool ok, const std::string& log) {
            Finish finish{id,
                          ok,
                          log,
                          SyncProgress.FileCount,
                          SyncProgress.CopiedFiles,
                          SyncProgress.CopiedBytes,
                          SyncProgress.BackupRunning,
                          SyncProgress.StatusText.Get()};
            {
                std::lock_guard lock(Guard);
                Finishes.push_back(finish);
            }
            // OnFinished runs after the finish is recorded, so a hook already sees it in Reports.
            if (OnFinished)
                OnFinished(id);
        };
        thread->PassFailed = [this](const std::string& message) {
            std::lock_guard lock(Guard);
            Failures.push_back(message);
        };
        return thread;
    }

    // A clock one second further on at each reading, so that every job with Interval 0 is due
    // again at the next pass.
    std::function<double()> TickingClock() {
        // The readings counter is shared, so every copy of the clock counts on together. Each
        // reading adds 1/86400 of a day, which is one second. So readings 0, 1 and 2 give Noon,
        // Noon + 1 s and Noon + 2 s.
        auto readings = std::make_shared<std::atomic<std::int64_t>>(0);
        double base = Noon;
        return [readings, base] { return base + static_cast<double>((*readings)++) / 86400.0; };
    }

    // A copy is taken under the lock, so the caller reads a fixed snapshot while the backup thread
    // may still append.
    std::vector<Finish> Reports() {
        std::lock_guard lock(Guard);
        return Finishes;
    }
    std::vector<std::int32_t> FinishedIds() {
        std::vector<std::int32_t> ids;
        for (const Finish& finish : Reports())
            ids.push_back(finish.Id);
        return ids;
    }
    std::vector<std::string> PassFailures() {
        std::lock_guard lock(Guard);
        return Failures;
    }

    // A job as the add-job dialog or an edited job file leaves it.
    void AddJob(std::int32_t id, std::optional<std::string> status, std::string mode,
                std::int32_t interval, const std::string& source, const std::string& target,
                std::optional<double> lastUpdate = std::nullopt) {
        // The unit lock is held for the whole of SetJob.
        auto unit = Store->LockUnit();
        SetJob(Store->KbmBackups, id, status, mode, interval, source, target, lastUpdate, "");
    }

    // Removes a job as the main window does.
    void RemoveJob(std::int32_t id) {
        auto unit = Store->LockUnit();
        ControlsHold hold(Store->KbmBackups);
        // The row is found by its ID, and the test stops at once if the job is not there.
        ASSERT_TRUE(Store->KbmBackups.Locate("ID", id));
        Store->KbmBackups.Delete();
        Store->SaveBackups();
    }

    // The jobs as the job file holds them, read by a second job store.
    std::map<std::int32_t, JobRecord> SavedJobs() {
        // A separate store reads the job file from disk with day-month-year dates. The map is
        // keyed by ID.
        TDmConfig reader;
        reader.UseDateTimeFormats(DayMonthYear);
        reader.LoadBackups();
        std::map<std::int32_t, JobRecord> jobs;
        for (const JobRecord& job : reader.Jobs())
            jobs[std::get<std::int32_t>(job[JobField::ID])] = job;
        return jobs;
    }

    // A job folder as the job table holds it: with a trailing separator.
    std::string JobFolder(const std::string& name) const { return Temp / (name + "/"); }

    // Starts the real thread and waits until it counts down: a request made before its run
    // has begun would be undone by the run's start.
    void StartThread(TBackupThread& thread) {
        // A WaitCounter below TicksPerCount shows that the count-down has started.
        thread.Init();
        ASSERT_TRUE(Eventually([&] { return thread.WaitCounter < TicksPerCount; }))
            << "the count-down never began";
    }

    // Asks for a pass as a click on the status text does and waits until passes have ended.
    // A pass of thousands of files under wine on a busy machine takes a while: the wait is
    // long, so that only a pass that never ends fails.
    void RequestPass(TBackupThread& thread, std::int64_t passes) {
        thread.CheckNow();
        // The longer limit given to Eventually lets a slow pass end; only a pass that never ends
        // fails here.
        ASSERT_TRUE(Eventually([&] { return thread.PassCount >= passes; }, 180))
            << "pass " << passes << " did not end";
    }

    void Terminate(TBackupThread& thread) {
        // The test waits until the run has finished and only then calls WaitFor.
        thread.Terminate();
        ASSERT_TRUE(Eventually([&] { return thread.Finished(); })) << "the run did not end";
        thread.WaitFor();
    }

    double Noon = 0;
    std::unique_ptr<TBackupThread> Thread;
    // Runs on the backup thread after a job was written back and recorded.
    std::function<void(std::int32_t id)> OnFinished;

private:
    // Guard protects Finishes and Failures, which the backup thread writes and the test thread
    // reads.
    std::mutex Guard;
    std::vector<Finish> Finishes;
    std::vector<std::string> Failures;
};

// --- The due test ---------------------------------------------------------------------------

struct DueCase {
    const char* Name;
    std::optional<double> LastUpdateHoursFromNow; // none: never ran
    // The interval is in days, because LastUpdate is a day number. The hours in the cases are
    // divided by 24 to match.
    std::int32_t Interval;
    bool Due;
};

void PrintTo(const DueCase& c, std::ostream* os) {
    *os << c.Name;
}

class BackupThreadDueTest : public BackupThreadTest,
                            public ::testing::WithParamInterface<DueCase> {};

// A job that never ran is due. With a one-day interval, a run 25 hours ago is due and one 23 hours
// ago is not. A last update 73 hours ahead counts as due but 71 hours ahead does not, so the
// boundary lies between them.
TEST_P(BackupThreadDueTest, PassRunsTheJobOnlyWhenDue) {
    const DueCase& c = GetParam();
    WriteFile(Temp / "src/a.txt", "abc");
    std::optional<double> lastUpdate;
    if (c.LastUpdateHoursFromNow)
        lastUpdate = Noon + *c.LastUpdateHoursFromNow / 24.0;
    AddJob(1, " ", "M", c.Interval, JobFolder("src"), JobFolder("dst"), lastUpdate);

    Thread->RunOnePass();

    EXPECT_EQ(Thread->PassCount, 1);
    if (c.Due) {
        EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
        // A run that went stores the thread's clock reading, Noon, as the job's last update.
        EXPECT_EQ(LastUpdateOf(SavedJobs().at(1)), Noon);
        EXPECT_EQ(ReadFile(Temp / "dst/a.txt"), "abc");
    } else {
        EXPECT_TRUE(FinishedIds().empty());
        EXPECT_FALSE(stdfs::exists(CsvPath())) << "a job that is not due costs no file access";
        EXPECT_FALSE(stdfs::exists(Temp / "dst"));
        // A job that is not due keeps its in-memory last update unchanged.
        EXPECT_EQ(LastUpdateOf(Store->Jobs()[0]), lastUpdate);
    }
}

// The third argument names each instance after its case, so a failure shows "NeverRan" and not an
// index.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupThreadDueTest,
    ::testing::Values(DueCase{"NeverRan", std::nullopt, 1, true},
                      DueCase{"LastUpdate73HoursAhead", 73, 1, true},
                      DueCase{"LastUpdate71HoursAhead", 71, 1, false},
                      DueCase{"OneDayIntervalRan23HoursAgo", -23, 1, false},
                      DueCase{"OneDayIntervalRan25HoursAgo", -25, 1, true},
                      DueCase{"SevenDayIntervalRan6DaysAgo", -6 * 24, 7, false},
                      DueCase{"ZeroIntervalRanAMinuteAgo", -1.0 / 60, 0, true}),
    [](const ::testing::TestParamInfo<DueCase>& param) { return std::string(param.param.Name); });

TEST_F(BackupThreadTest, ZeroIntervalRunsAtEveryPass) {
    WriteFile(Temp / "src/a.txt", "abc");
    AddJob(1, " ", "M", 0, JobFolder("src"), JobFolder("dst"));
    // Each reading is one second later than the last update the previous pass stored, so the
    // interval-0 job is due at all three passes.
    Thread->Now = TickingClock();
    for (int pass = 0; pass < 3; ++pass)
        Thread->RunOnePass();
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 1, 1}));
}

// --- The start step, the mode and the write-back --------------------------------------------

struct ModeCase {
    const char* Name;
    std::string Mode;
    std::string StoredMode;
    bool ExtraTargetFileKept;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.Name;
}

class BackupThreadModeTest : public BackupThreadTest,
                             public ::testing::WithParamInterface<ModeCase> {};

// The job starts with no status. After the run its status is " " and its last update is Noon. An
// empty mode is stored as "M" and mirrors, so the extra target file goes. "C" and any other text
// are stored as given and delete nothing.
TEST_P(BackupThreadModeTest, ModeIsStoredAndChoosesTheWalk) {
    const ModeCase& c = GetParam();
    WriteFile(Temp / "src/a.txt", "abc");
    WriteFile(Temp / "dst/extra.txt", "old");
    AddJob(1, std::nullopt, c.Mode, 1, JobFolder("src"), JobFolder("dst"));
    // A target of no job that a mirror would change is held until approved.
    ASSERT_FALSE(Approve(Store->GetCSVPath(), 1));

    Thread->RunOnePass();

    ASSERT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
    JobRecord saved = SavedJobs().at(1);
    EXPECT_EQ(TextOf(saved, JobField::Mode), c.StoredMode);
    EXPECT_EQ(TextOf(saved, JobField::Status), " ");
    EXPECT_EQ(LastUpdateOf(saved), Noon);
    EXPECT_EQ(ReadFile(Temp / "dst/a.txt"), "abc");
    EXPECT_EQ(stdfs::exists(Temp / "dst/extra.txt"), c.ExtraTargetFileKept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupThreadModeTest,
    ::testing::Values(ModeCase{"EmptyBecomesMirror", "", "M", false},
                      ModeCase{"Mirror", "M", "M", false}, ModeCase{"Copy", "C", "C", true},
                      ModeCase{"OtherTextDeletesNothingAndIsKept", "X", "X", true}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.Name); });

// --- One pass over several jobs -------------------------------------------------------------

TEST_F(BackupThreadTest, PassRunsDueJobsInTableOrderEachWithItsOwnLog) {
    // twoDaysAgo is two days before Noon, because dates count in days. That makes job 2 due under
    // its one-day interval.
    double twoDaysAgo = Noon - 2;
    WriteFile(Temp / "s1/a.txt", "abc");
    WriteFile(Temp / "s1/b.txt", "defg");
    // A source file meets a target folder of the same name: the copy fails and the walk logs it.
    WriteFile(Temp / "s2/x", "12345");
    stdfs::create_directories(Temp / "t2/x");
    WriteFile(Temp / "s3/y", "1");
    stdfs::create_directories(Temp / "t3/y");
    WriteFile(Temp / "s5/c.txt", "hi");
    AddJob(1, " ", "M", 1, JobFolder("s1"), JobFolder("t1"));
    AddJob(2, " ", "C", 1, JobFolder("s2"), JobFolder("t2"), twoDaysAgo);
    AddJob(3, " ", "C", 1, JobFolder("s3"), JobFolder("t3"));
    AddJob(4, " ", "M", 1, JobFolder("missing"), JobFolder("t4"));
    AddJob(5, " ", "M", 1, JobFolder("s5"), JobFolder("t5"), Noon - 0.5); // not due

    Thread->RunOnePass();

    std::vector<Finish> finished = Reports();
    // Jobs are reported in table order. Job 5 ran half a day ago under a one-day interval, so it
    // is skipped.
    ASSERT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    auto conflict = [&](const std::string& source, const std::string& target,
                        const std::string& name) {
        // The expected log has two CRLF-ended lines: the reason, then "-1 ||| source ||| target".
        return "cannot copy " + JobFolder(source) + name +
               ": the backup has a folder of that name, and copy mode deletes nothing\r\n-1 ||| " +
               JobFolder(source) + " ||| " + JobFolder(target) + "\r\n";
    };
    const std::string line2 = conflict("s2", "t2", "x");
    const std::string line3 = conflict("s3", "t3", "y");
    const std::string line4 = "source folder not reachable: " + JobFolder("missing") + "\r\n";
    EXPECT_TRUE(finished[0].Ok);
    EXPECT_EQ(finished[0].Log, "");
    EXPECT_FALSE(finished[1].Ok);
    EXPECT_EQ(finished[1].Log, line2);
    EXPECT_FALSE(finished[2].Ok);
    EXPECT_EQ(finished[2].Log, line3) << "only its own run's lines";
    EXPECT_FALSE(finished[3].Ok);
    EXPECT_EQ(finished[3].Log, line4) << "a walk that cannot begin says why";

    // The counters add up over the pass.
    EXPECT_EQ(finished[0].FileCount, 2);
    EXPECT_EQ(finished[0].CopiedFiles, 2);
    EXPECT_EQ(finished[0].CopiedBytes, 7);
    // FileCount runs on across the pass. It is 2 after job 1, 3 after job 2's one file, and 4
    // after job 3. It stays 4 after job 4, whose walk never began.
    EXPECT_EQ(finished[1].FileCount, 3);
    EXPECT_EQ(finished[2].FileCount, 4);
    EXPECT_EQ(finished[3].FileCount, 4);
    EXPECT_EQ(finished[3].CopiedFiles, finished[2].CopiedFiles);
    EXPECT_GE(finished[3].CopiedFiles, 2);
    for (const Finish& finish : finished) {
        // At each report the progress shows a backup running and names the job being run.
        EXPECT_TRUE(finish.BackupRunning);
        EXPECT_EQ(finish.StatusText, "Backup #" + std::to_string(finish.Id) + " is running");
    }

    // Between passes the progress is at rest.
    EXPECT_FALSE(SyncProgress.BackupRunning);
    // After the pass the progress goes back to the waiting text with every counter at zero.
    EXPECT_EQ(SyncProgress.StatusText.Get(), WaitingText);
    EXPECT_EQ(SyncProgress.FolderCount, 0);
    EXPECT_EQ(SyncProgress.FileCount, 0);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);

    // The outcome as the job file holds it.
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    // Every job's status is back to " " after the pass, including job 5, which was not run.
    for (std::int32_t id : {1, 2, 3, 4, 5})
        EXPECT_EQ(TextOf(saved.at(id), JobField::Status), " ") << "job " << id;
    EXPECT_EQ(LastUpdateOf(saved.at(1)), Noon);
    EXPECT_EQ(LastUpdateOf(saved.at(2)), twoDaysAgo) << "a failed run keeps the last update";
    // Job 3 had no last update and its run failed, so it still has none.
    EXPECT_EQ(LastUpdateOf(saved.at(3)), std::nullopt);
    EXPECT_EQ(LastUpdateOf(saved.at(4)), std::nullopt);
    // A run with no problems leaves the log field empty. A failed run stores its log text.
    EXPECT_EQ(TextOf(saved.at(1), JobField::Log), "<null>");
    EXPECT_EQ(TextOf(saved.at(2), JobField::Log), line2);
    EXPECT_EQ(TextOf(saved.at(3), JobField::Log), line3);
    EXPECT_EQ(TextOf(saved.at(4), JobField::Log), line4);
    EXPECT_EQ(ReadFile(Temp / "t1/b.txt"), "defg");

    // Each job's outcome is kept beside the job file with its own share of the counters.
    const std::optional<LastOutcome> kept1 = ReadLastOutcome(CsvPath(), 1);
    // The outcome is read back from beside the job file, by the job file's path and the job's ID.
    ASSERT_TRUE(kept1);
    EXPECT_EQ(kept1->Result, RunResult::Ok);
    EXPECT_EQ(kept1->Ended, Noon);
    EXPECT_EQ(kept1->LastSuccess, Noon);
    EXPECT_EQ(kept1->FilesChecked, 2);
    EXPECT_EQ(kept1->FilesCopied, 2);
    EXPECT_EQ(kept1->BytesCopied, 7);
    EXPECT_EQ(kept1->Reason, "");
    const std::optional<LastOutcome> kept2 = ReadLastOutcome(CsvPath(), 2);
    ASSERT_TRUE(kept2);
    EXPECT_EQ(kept2->Result, RunResult::Failed);
    // FilesChecked is job 2's own share, 1. It is not the running total of 3 that the progress
    // showed at that point.
    EXPECT_EQ(kept2->FilesChecked, 1);
    EXPECT_EQ(kept2->LastSuccess, std::nullopt);
    // The reason is the first log line, up to the carriage return.
    EXPECT_EQ(kept2->Reason, line2.substr(0, line2.find('\r')));
    EXPECT_EQ(ReadLastOutcome(CsvPath(), 4)->Reason,
              "source folder not reachable: " + JobFolder("missing"));
    EXPECT_EQ(ReadLastOutcome(CsvPath(), 5), std::nullopt) << "not due, not run";

    // The failed jobs stay due and are tried again at the next pass; the others are not.
    Thread->RunOnePass();
    // The failed jobs 2, 3 and 4 kept their old last update, so they run again. Job 1 ran at Noon
    // on a clock that stands still, and job 5 is still not due.
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 2, 3, 4}));
}

TEST_F(BackupThreadTest, EmptyTablePassEndsAtOnceAndShowsTheWaitingText) {
    Thread->RunOnePass();
    // The pass is counted even with no jobs. The waiting text names the 15-minute period, and no
    // job file is written.
    EXPECT_EQ(Thread->PassCount, 1);
    EXPECT_FALSE(SyncProgress.BackupRunning);
    EXPECT_EQ(SyncProgress.StatusText.Get(),
              "Waiting... \r\nChecking each 15 min.\r\nor click here...");
    EXPECT_FALSE(stdfs::exists(CsvPath()));
}

// --- Pause ----------------------------------------------------------------------------------

TEST_F(BackupThreadTest, PausedBeforeAPassStartsNoJob) {
    WriteFile(Temp / "s1/a.txt", "abc");
    AddJob(1, " ", "M", 1, JobFolder("s1"), JobFolder("t1"));
    AddJob(2, " ", "M", 1, JobFolder("s1"), JobFolder("t2"));
    StartThread(*Thread);
    // Pause is set before the request, so the requested pass counts without starting a job. After
    // unpausing, the next pass runs both jobs.
    SyncProgress.Paused = true;
    RequestPass(*Thread, 1);
    EXPECT_TRUE(FinishedIds().empty());
    EXPECT_FALSE(SyncProgress.BackupRunning);
    EXPECT_FALSE(stdfs::exists(CsvPath())) << "no job was started, so none was saved";

    SyncProgress.Paused = false;
    RequestPass(*Thread, 2);
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(BackupThreadTest, PausedWhileAJobRunsLetsItFinishAndStartsNoOther) {
    WriteFile(Temp / "s1/a.txt", "abc");
    AddJob(1, std::nullopt, "M", 1, JobFolder("s1"), JobFolder("t1"));
    AddJob(2, std::nullopt, "M", 1, JobFolder("s1"), JobFolder("t2"));
    AddJob(3, std::nullopt, "M", 1, JobFolder("s1"), JobFolder("t3"));
    // Pause is set from inside job 1's report. Job 1 is already written back, and jobs 2 and 3
    // keep no status and no last update.
    OnFinished = [](std::int32_t) { SyncProgress.Paused = true; };

    Thread->RunOnePass();

    EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    EXPECT_EQ(TextOf(saved.at(1), JobField::Status), " ");
    EXPECT_EQ(LastUpdateOf(saved.at(1)), Noon);
    for (std::int32_t id : {2, 3}) {
        EXPECT_EQ(TextOf(saved.at(id), JobField::Status), "<null>") << "job " << id;
        EXPECT_EQ(LastUpdateOf(saved.at(id)), std::nullopt) << "job " << id;
    }
    EXPECT_FALSE(stdfs::exists(Temp / "t2"));
}

// --- The count-down -------------------------------------------------------------------------

TEST_F(BackupThreadTest, RequestDuringCountDownStartsAPassAndOneDuringAPassIsAbsorbed) {
    WriteFile(Temp / "s1/a.txt", "abc");
    AddJob(1, " ", "M", 0, JobFolder("s1"), JobFolder("t1"));
    Thread->Now = TickingClock(); // the job would be due at a second pass
    // The request made during the pass must not lead to a second pass once this one ends.
    OnFinished = [this](std::int32_t) { Thread->CheckNow(); };
    StartThread(*Thread);
    // No pass has run yet, because the first pass waits for a full count.
    EXPECT_EQ(Thread->PassCount, 0) << "the first pass waits for a full count";

    RequestPass(*Thread, 1);
    // Once the count runs again, no second pass began in between.
    ASSERT_TRUE(Eventually([&] {
        std::int32_t counter = Thread->WaitCounter;
        return counter > TicksPerCount / 2 && counter < TicksPerCount;
    })) << "the count did not begin again from a full count";
    EXPECT_EQ(Thread->PassCount, 1);
    EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
    // The thread is still running after the pass.
    EXPECT_FALSE(Thread->Finished());
}

TEST_F(BackupThreadTest, CountDownEndsFifteenMinutesAfterItBeganHoweverLongEachWaitTook) {
    WriteFile(Temp / "s1/a.txt", "abc");
    AddJob(1, " ", "M", 1, JobFolder("s1"), JobFolder("t1"));
    // A busy machine: every wait of the thread takes five minutes and a second on the
    // monotonic clock.
    constexpr std::int64_t Wait = 301'000;
    constexpr std::int64_t Waits = 3;
    auto readings = std::make_shared<std::atomic<std::int64_t>>(0);
    auto counters = std::make_shared<std::vector<std::int32_t>>();
    TBackupThread& thread = *Thread;
    // Each reading first records WaitCounter. Entry 0 comes before the count began, which is why
    // the comparison skips it.
    thread.MonotonicNow = [readings, counters, &thread] {
        // Read on the backup thread before the count-down stores the ticks left.
        counters->push_back(thread.WaitCounter);
        // The readings are 301000, 602000, 903000 and so on. The count begins at reading 1.
        // Reading 2 is 301 s on and leaves TicksPerCount - 30100. Reading 3 leaves TicksPerCount -
        // 60200. Reading 4 is 903 s on, past 900 s, and leaves 0.
        return ++*readings * Wait;
    };
    std::atomic<std::int64_t> readingsAtStart{-1};
    thread.JobStarted = [&](std::int32_t) { readingsAtStart = readings->load(); };
    thread.Init();
    ASSERT_TRUE(Eventually([&] { return thread.PassCount >= 1; })) << "no pass came";
    Terminate(thread);

    // The count began at the first reading; 900 s later, at the third wait, no tick is left.
    EXPECT_EQ(readingsAtStart, Waits + 1);
    std::vector<std::int32_t> expected{TicksPerCount};
    for (std::int64_t wait = 1; wait < Waits; ++wait)
        expected.push_back(static_cast<std::int32_t>(TicksPerCount - wait * Wait / 10));
    expected.push_back(0);
    // The +1 accounts for the skipped entry 0.
    ASSERT_GE(counters->size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::int32_t>(counters->begin() + 1,
                                        counters->begin() + 1 + static_cast<long>(expected.size())),
              expected)
        << "the ticks left as the clock counts them";
    EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
}

TEST_F(BackupThreadTest, CheckNowWakesTheWaitingThreadForAPass) {
    // Nothing but the request can end this wait: the clock stands still.
    Thread->MonotonicNow = [] { return std::int64_t{0}; };
    Thread->Init();
    EXPECT_EQ(Thread->PassCount, 0);
    Thread->CheckNow();
    ASSERT_TRUE(Eventually([&] { return Thread->PassCount >= 1; })) << "the request woke nobody";
    EXPECT_EQ(Thread->WaitCounter, TicksPerCount) << "the count begins again, full";
    Thread->CheckNow();
    ASSERT_TRUE(Eventually([&] { return Thread->PassCount >= 2; })) << "a second request too";
}

TEST_F(BackupThreadTest, TerminateWhileCountingDownEndsTheRun) {
    StartThread(*Thread);
    Terminate(*Thread);
    EXPECT_EQ(Thread->PassCount, 0);
}

TEST_F(BackupThreadTest, PriorityCanBeSetBeforeAndAfterStart) {
    // Setting a priority before the thread starts must give no error. Once started, the run is at
    // Lowest, and each level must read back after it is set.
    EXPECT_FALSE(Thread->SetPriority(platform::ThreadPriority::Normal));
    StartThread(*Thread);
    EXPECT_EQ(Thread->Priority(), platform::ThreadPriority::Lowest) << "the run starts lowest";
    for (auto level : {platform::ThreadPriority::Highest, platform::ThreadPriority::Idle,
                       platform::ThreadPriority::Normal, platform::ThreadPriority::Lowest}) {
        EXPECT_FALSE(Thread->SetPriority(level));
        EXPECT_EQ(Thread->Priority(), level);
    }
}

// --- Termination and the next start ---------------------------------------------------------

TEST_F(BackupThreadTest, JobCutShortByTerminationStaysRunningAndTheNextStartBeginsThere) {
    for (std::int32_t id : {1, 2, 4, 5})
        WriteFile(Temp / ("s" + std::to_string(id)) + "/a.txt", "abc");
    // Job 3 has 3000 files and an empty mode. Termination comes once it has copied at least 3
    // files, so it is cut short partway.
    WriteManyFiles(Temp / "s3", 3000);
    for (std::int32_t id : {1, 2, 3, 4, 5}) {
        std::string n = std::to_string(id);
        AddJob(id, " ", id == 3 ? "" : "M", 0, JobFolder("s" + n), JobFolder("t" + n));
    }
    Thread->Now = TickingClock();
    StartThread(*Thread);
    Thread->CheckNow();
    ASSERT_TRUE(Eventually([] {
        return SyncProgress.StatusText.Get() == "Backup #3 is running" &&
               SyncProgress.CopiedFiles >= 3;
    })) << "job 3 did not start copying";
    Terminate(*Thread);

    // Jobs 1 and 2 finished. Job 3 stays at "R" with its mode stored as "M", and jobs 4 and 5
    // never ran.
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2}));
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    EXPECT_EQ(TextOf(saved.at(3), JobField::Status), "R");
    EXPECT_EQ(TextOf(saved.at(3), JobField::Mode), "M") << "stored with the R at the start";
    EXPECT_EQ(LastUpdateOf(saved.at(3)), std::nullopt);
    EXPECT_EQ(TextOf(saved.at(3), JobField::Log), "<null>");
    EXPECT_LT(TreeOf(Temp / "t3").size(), 3000u) << "the copy was cut short";
    for (std::int32_t id : {4, 5})
        EXPECT_EQ(LastUpdateOf(saved.at(id)), std::nullopt) << "job " << id;

    // A new start of the program: the first pass begins at the job left at "R".
    Thread.reset();
    // The abort flags on the shared progress are cleared before a new thread is made.
    SyncProgress.SyncAbort = false;
    SyncProgress.WaitAbort = false;
    Restart();
    Thread = NewThread(*Store);
    Thread->Now = TickingClock();
    StartThread(*Thread);
    RequestPass(*Thread, 1);
    // The fixture's report list already holds 1 and 2. So the new thread's first pass starts at
    // job 3, left at "R", and then runs 4 and 5. The second pass runs all five jobs again, because
    // their interval is 0 on a ticking clock.
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    RequestPass(*Thread, 2);
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    Terminate(*Thread);
    // Once the run goes through, job 3's backup matches its source.
    EXPECT_EQ(BackupTreeOf(Temp / "t3"), TreeOf(Temp / "s3"));
    EXPECT_EQ(TextOf(SavedJobs().at(3), JobField::Status), " ");
}

TEST_F(BackupThreadTest, OnePassOnDemandGoesOnWithTheJobsBeforeTheOneCutShort) {
    for (std::int32_t id : {1, 2, 3, 4})
        WriteFile(Temp / ("s" + std::to_string(id)) + "/a.txt", "abc");
    AddJob(1, std::nullopt, "M", 1, JobFolder("s1"), JobFolder("t1"));    // forced
    AddJob(2, " ", "M", 1, JobFolder("s2"), JobFolder("t2"), Noon - 0.5); // not due
    AddJob(3, "R", "M", 1, JobFolder("s3"), JobFolder("t3"));             // cut short
    AddJob(4, " ", "M", 1, JobFolder("s4"), JobFolder("t4"));

    Thread->RunOnePass();

    // The pass begins at job 3, which was cut short, and goes on to 4. It then wraps round to job
    // 1, forced by its empty status. Job 2 is not due, and no target folder is made for it.
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{3, 4, 1}));
    EXPECT_EQ(Thread->PassCount, 1);
    EXPECT_FALSE(stdfs::exists(Temp / "t2"));
    for (const auto& [id, job] : SavedJobs())
        EXPECT_EQ(TextOf(job, JobField::Status), " ") << "job " << id;
}

TEST_F(BackupThreadTest, JobsOfTheSameIdInTheFileRunOnceEachAndThePassEnds) {
    WriteFile(Temp / "s1/a.txt", "abc");
    WriteFile(Temp / "s2/b.txt", "defg");
    auto line = [&](const std::string& source, const std::string& target) {
        // The row has ID 1, status " ", mode "M", interval 0, the two folders, and an empty last
        // update and log.
        return "\"1\",\" \",\"M\",\"0\",\"" + JobFolder(source) + "\",\"" + JobFolder(target) +
               "\",,,\r\n";
    };
    // Both rows carry ID 1. After the pass the job file holds two jobs, and the second now has ID
    // 2 with its own source.
    WriteFile(CsvPath(), "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\","
                         "\"Last update\",\"Log\",\r\n" +
                             line("s1", "t1") + line("s2", "t2"));
    Restart();
    Thread = NewThread(*Store);
    Thread->Now = TickingClock(); // every job is due again at once

    Thread->RunOnePass();

    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Thread->PassCount, 1);
    EXPECT_EQ(ReadFile(Temp / "t2/b.txt"), "defg");
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(TextOf(saved.at(2), JobField::Source), JobFolder("s2"))
        << "each outcome lands on its own job";
    for (const auto& [id, job] : saved) {
        EXPECT_EQ(TextOf(job, JobField::Status), " ") << "job " << id;
        EXPECT_TRUE(LastUpdateOf(job)) << "job " << id;
    }
}

// --- A job removed while it runs ------------------------------------------------------------

struct RemovalCase {
    const char* Name;
    std::int32_t Removed; // while job 2 runs
    // FirstPass lists the IDs reported in the first pass, and Remaining the IDs left in the job
    // file afterwards.
    std::vector<std::int32_t> FirstPass;
    std::vector<std::int32_t> Remaining;
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.Name;
}

class BackupThreadRemovalTest : public BackupThreadTest,
                                public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(BackupThreadRemovalTest, PassGoesOnWithoutWritingBackTheRemovedJob) {
    const RemovalCase& c = GetParam();
    for (std::int32_t id : {1, 3, 4})
        WriteFile(Temp / ("s" + std::to_string(id)) + "/a.txt", "abc");
    // Job 2 has 3000 files, so it is still copying when the removal comes.
    WriteManyFiles(Temp / "s2", 3000);
    for (std::int32_t id : {1, 2, 3, 4}) {
        std::string n = std::to_string(id);
        AddJob(id, " ", "M", 1, JobFolder("s" + n), JobFolder("t" + n));
    }
    StartThread(*Thread);
    Thread->CheckNow();
    ASSERT_TRUE(Eventually([] {
        return SyncProgress.StatusText.Get() == "Backup #2 is running" &&
               SyncProgress.CopiedFiles >= 2;
    })) << "job 2 did not start copying";
    RemoveJob(c.Removed);
    ASSERT_TRUE(Eventually([&] { return Thread->PassCount >= 1; })) << "the pass did not end";

    // The pass must end with no pass failure and the thread still running. Every remaining job
    // must be back at status " ".
    EXPECT_EQ(FinishedIds(), c.FirstPass);
    EXPECT_TRUE(PassFailures().empty());
    EXPECT_FALSE(Thread->Finished());
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    std::vector<std::int32_t> savedIds;
    for (const auto& [id, job] : saved) {
        savedIds.push_back(id);
        EXPECT_EQ(TextOf(job, JobField::Status), " ") << "job " << id;
    }
    EXPECT_EQ(savedIds, c.Remaining);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupThreadRemovalTest,
    ::testing::Values(
        // The thread's cursor then stands on the job that followed the removed one, and the
        // pass's step to the next job passes over it: it runs at the next pass.
        RemovalCase{"TheRunningJob", 2, {1, 4}, {1, 3, 4}},
        // The running job is found again by its ID and the pass goes on after it.
        RemovalCase{"AJobBeforeIt", 1, {1, 2, 3, 4}, {2, 3, 4}}),
    [](const ::testing::TestParamInfo<RemovalCase>& param) {
        return std::string(param.param.Name);
    });

// --- An error of the job file ---------------------------------------------------------------

TEST_F(BackupThreadTest, SaveErrorEndsThePassButNotTheThread) {
    WriteFile(Temp / "s1/a.txt", "abc");
    AddJob(1, " ", "M", 1, JobFolder("s1"), JobFolder("t1"));
    AddJob(2, " ", "M", 1, JobFolder("s1"), JobFolder("t2"));
    // Below a regular file no folder can be made, so the job file cannot be saved.
    WriteFile(Temp / "blocker", "");
    std::string blocked = Temp / "blocker/config";
    // Once job 1 is written back and reported, the app data folder moves below a regular file. The
    // next save then fails, and the pass ends with one failure.
    OnFinished = [blocked](std::int32_t id) {
        if (id == 1)
            platform::OverrideAppDataFolder(blocked);
    };
    StartThread(*Thread);
    RequestPass(*Thread, 1);

    EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
    std::vector<std::string> failures = PassFailures();
    ASSERT_EQ(failures.size(), 1u);
    // An rfind at position 0 returning 0 checks that the status text begins with "Backup error: "
    // and the failure message.
    EXPECT_EQ(SyncProgress.StatusText.Get().rfind("Backup error: " + failures[0], 0), 0u)
        << SyncProgress.StatusText.Get();
    EXPECT_FALSE(SyncProgress.BackupRunning);
    EXPECT_FALSE(Thread->Finished());

    // With the folder restored, the second pass runs only job 2. Job 1 ran at Noon on a clock that
    // stands still, so it is not due, and no new failure is added.
    platform::OverrideAppDataFolder(ConfigFolder());
    RequestPass(*Thread, 2);
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(PassFailures().size(), 1u);
    EXPECT_EQ(SyncProgress.StatusText.Get(), WaitingText);
    std::map<std::int32_t, JobRecord> saved = SavedJobs();
    EXPECT_EQ(TextOf(saved.at(2), JobField::Status), " ");
    EXPECT_EQ(LastUpdateOf(saved.at(2)), Noon);
}

// --- Holds, approvals and each job's settings ------------------------------------------------

class BackupThreadHoldTest : public BackupThreadTest {
protected:
    void SetUp() override {
        BackupThreadTest::SetUp();
        Thread->Now = TickingClock();
        // JobHeld records the ID of each held job and the hold text.
        Thread->JobHeld = [this](std::int32_t id, const std::string& text) {
            Holds.emplace_back(id, text);
        };
        // A first run fills the backup; then two of its three files go from the source, as
        // a wrong delete leaves it: at least one file and half of the backup is a mass change.
        WriteFile(Temp / "src/a.txt", "alpha");
        WriteFile(Temp / "src/b.txt", "beta");
        WriteFile(Temp / "src/c.txt", "gamma");
        AddJob(1, " ", "M", 0, JobFolder("src"), JobFolder("dst"));
        JobSettings settings;
        // The first run copies three files. Removing two of the three sources means 2 files to
        // delete, which is about 67% of the backup. That meets both the one-file and the 50%
        // limits.
        settings.Hold = {1, 50};
        ASSERT_FALSE(WriteJobSettings(Store->GetCSVPath(), 1, settings));
        Thread->RunOnePass();
        std::filesystem::remove(Temp / "src/a.txt");
        std::filesystem::remove(Temp / "src/b.txt");
        // The last update after the first run, kept so that a held run can be shown to leave it
        // alone.
        FirstUpdate = LastUpdateOf(SavedJobs().at(1));
    }

    std::string JobFile() const { return Store->GetCSVPath(); }

    std::vector<std::pair<std::int32_t, std::string>> Holds;
    std::optional<double> FirstUpdate;
};

TEST_F(BackupThreadHoldTest, AMassDeletionIsHeldUntilApprovedOnce) {
    ASSERT_EQ(FinishedIds(), std::vector<std::int32_t>{1});
    ASSERT_TRUE(FirstUpdate);

    // The held run reports a hold that is also written to the job file. It leaves the target and
    // the last update alone and reports no finish.
    Thread->RunOnePass();
    ASSERT_EQ(Holds.size(), 1u) << "held";
    EXPECT_EQ(Holds[0].first, 1);
    EXPECT_FALSE(Holds[0].second.empty());
    EXPECT_EQ(ReadHold(JobFile(), 1), Holds[0].second) << "every front end sees the hold";
    EXPECT_EQ(ReadFile(Temp / "dst/a.txt"), "alpha") << "a held run changes nothing";
    EXPECT_EQ(LastUpdateOf(SavedJobs().at(1)), FirstUpdate) << "the job stays due";
    EXPECT_EQ(FinishedIds(), std::vector<std::int32_t>{1}) << "a hold is no finished run";

    // A later pass plans again and is held again.
    Thread->RunOnePass();
    EXPECT_EQ(Holds.size(), 2u) << "held again: its next pass plans again";

    // One approval lets the next run go. That run ends the hold, and TakeApproval then finds
    // nothing left.
    ASSERT_FALSE(Approve(JobFile(), 1));
    Thread->RunOnePass();
    EXPECT_EQ(Holds.size(), 2u);
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 1}));
    EXPECT_FALSE(std::filesystem::exists(Temp / "dst/a.txt")) << "the approved run went";
    EXPECT_EQ(ReadHold(JobFile(), 1), std::nullopt) << "a run that went ends the hold";
    EXPECT_FALSE(TakeApproval(JobFile(), 1)) << "the approval is used up";
}

TEST_F(BackupThreadHoldTest, ARunWideApprovalLetsEveryHeldJobGo) {
    // With ApproveAll the held run goes without a hold being reported. The two reports are the
    // fixture's run and this one.
    Thread->ApproveAll = true;
    Thread->RunOnePass();
    EXPECT_TRUE(Holds.empty());
    EXPECT_EQ(FinishedIds(), (std::vector<std::int32_t>{1, 1}));
    EXPECT_FALSE(std::filesystem::exists(Temp / "dst/a.txt"));
}

TEST_F(BackupThreadTest, AJobsSettingsLinesThatCannotBeUsedAreToldAndLogged) {
    WriteFile(Temp / "src/a.txt", "alpha");
    AddJob(1, " ", "M", 0, JobFolder("src"), JobFolder("dst"));
    const std::string ini = JobSettingsPath(Store->GetCSVPath());
    // A hold_percent of 200 is outside 1 to 100. The refusal names the file, the line and the
    // text.
    WriteFile(ini, "[job 1]\nhold_percent = 200\n");
    std::vector<std::string> told;
    Thread->SettingRefused = [&told](const std::string& refusal) { told.push_back(refusal); };
    Thread->RunOnePass();
    const std::string refusal = ini + " line 2: \"hold_percent = 200\" is not used: out of range "
                                      "1 to 100; hold_percent takes its default";
    // The refusal is told once through SettingRefused. The job still runs with the default and
    // reports success, and its log contains the refusal.
    EXPECT_EQ(told, std::vector<std::string>{refusal});
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_TRUE(Reports()[0].Ok);
    EXPECT_NE(Reports()[0].Log.find(refusal), std::string::npos) << Reports()[0].Log;
}

} // namespace
} // namespace varnholt::test
