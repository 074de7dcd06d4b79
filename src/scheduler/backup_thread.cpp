#include "scheduler/backup_thread.h"

#include "platform/clock.h"
#include "platform/local_time.h"
#include "scheduler/wait.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <exception>

namespace varnholt {

std::atomic<TBackupThread*> BackupThread{nullptr};

namespace {

// The mode flags of a job's Mode as it reads after the start step.
std::uint8_t ModeFlags(const std::string& mode) {
    if (mode == "M")
        return SyncMirror;
    if (mode == "C")
        return SyncCopy;
    return 0;
}

} // namespace

TBackupThread::TBackupThread(TDmConfig& config)
    : Now(platform::NowLocal), MonotonicNow(platform::MonotonicMilliseconds), Config(config) {}

TBackupThread::~TBackupThread() {
    if (Worker.joinable()) {
        Terminate();
        Worker.join();
    }
}

void TBackupThread::Init() {
    SetPriority(platform::ThreadPriority::Lowest);
    Started = true;
    Worker = std::thread([this] {
        WorkerId = platform::CurrentThreadId();
        ApplyPriority();
        Execute();
        Ended = true;
    });
}

void TBackupThread::Terminate() {
    TerminatedFlag.store(true);
    TerminatedSet();
}

void TBackupThread::TerminatedSet() {
    SyncProgress.WaitAbort.store(true);
    SyncProgress.SyncAbort.store(true);
}

void TBackupThread::WaitFor() {
    if (Worker.joinable())
        Worker.join();
}

std::error_code TBackupThread::SetPriority(platform::ThreadPriority priority) {
    Level = priority;
    return WorkerId.load() != 0 ? platform::SetThreadPriority(WorkerId.load(), priority)
                                : std::error_code();
}

void TBackupThread::ApplyPriority() {
    platform::SetThreadPriority(WorkerId.load(), Level.load());
}

void TBackupThread::RunOnePass() {
    StartRun();
    GuardedPass(Resumed::ThenTheJobsBefore);
}

void TBackupThread::Execute() {
    StartRun();
    // The count that began when the thread was created; a request made meanwhile is kept.
    CountStart = MonotonicNow();
    for (;;) {
        if (WaitCounter.load() == 0) {
            GuardedPass(Resumed::AndStop);
            RestartCount();
        }
        if (Terminated())
            return;
        CountDownTick();
        WaitMilliseconds(TickMilliseconds);
    }
}

void TBackupThread::RestartCount() {
    // A request that came during the pass is absorbed by it.
    CountStart = MonotonicNow();
    WaitCounter = TicksPerCount;
}

void TBackupThread::CountDownTick() {
    // The ticks left follow the clock, not the number of sleeps: on a busy machine a sleep of
    // 10 ms lasts longer, and 90000 of them would add up to far more than 15 minutes.
    std::int64_t elapsed = MonotonicNow() - CountStart;
    std::int64_t left = TicksPerCount - elapsed / TickMilliseconds;
    auto next = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, TicksPerCount));
    // A request for a pass (0) is kept, also one that arrives between the read and the store.
    std::int32_t counter = WaitCounter.load();
    if (counter != 0)
        WaitCounter.compare_exchange_strong(counter, next);
}

void TBackupThread::StartRun() {
    SyncProgress.Paused = false;
    SyncProgress.BackupRunning = false;
    SyncProgress.RunLog.Clear();
    ResetProgress(WaitingText);
    // The count starts full when the thread is created; a click on the status text that
    // comes while the run starts is kept, not overwritten here.
    Resume = Config.KbmBackupsL.Locate("Status", std::string("R"));
}

void TBackupThread::GuardedPass(Resumed resumed) {
    try {
        Pass(resumed);
    } catch (const std::exception& error) {
        // A pass that an error of the job table or the job file ended must not end the backups
        // for good: the error is shown and the next pass tries again.
        SyncProgress.BackupRunning = false;
        ResetProgress(std::string("Backup error: ") + error.what() +
                      "\r\nTrying again at the next check.");
        // Told before the pass counts as ended, so that whoever waits for the pass finds the
        // failure reported.
        if (PassFailed)
            PassFailed(error.what());
        ++PassCount;
    }
}

void TBackupThread::Pass(Resumed resumed) {
    TJobCursor& jobs = Config.KbmBackupsL;
    std::optional<std::int32_t> resumedId;
    if (Resume) {
        Resume = false; // begin at the job left running
        resumedId = jobs.FieldByName("ID").AsInteger();
    } else {
        jobs.First();
    }
    WalkJobs(std::nullopt);
    if (resumedId && resumed == Resumed::ThenTheJobsBefore && !Terminated()) {
        jobs.First();
        WalkJobs(resumedId);
    }
    SyncProgress.BackupRunning = false;
    LastPassCounters = ReadCounters();
    ResetProgress(WaitingText);
    ++PassCount;
}

void TBackupThread::WalkJobs(std::optional<std::int32_t> stopAtId) {
    TJobCursor& jobs = Config.KbmBackupsL;
    while (!jobs.Eof()) {
        if (stopAtId && jobs.FieldByName("ID").AsInteger() == *stopAtId)
            return;
        if (!SyncProgress.Paused)
            RunJobIfDue();
        if (Terminated())
            return;
        jobs.Next();
        SyncProgress.RunLog.Clear();
    }
}

bool TBackupThread::IsDue(const TJobRecord& job) const {
    const FieldValue& lastUpdate = job[JobField::LastUpdate];
    if (!std::holds_alternative<double>(lastUpdate))
        return true;
    double last = std::get<double>(lastUpdate);
    double now = Now();
    if (last > now + 72.0 / 24.0)
        return true;
    const FieldValue& intervalValue = job[JobField::Interval];
    std::int32_t interval = std::holds_alternative<std::int32_t>(intervalValue)
                                ? std::get<std::int32_t>(intervalValue)
                                : 0;
    // The hours are a 32-bit product, as they always were.
    auto hours = static_cast<std::int32_t>(static_cast<std::uint32_t>(interval) * 24u);
    return last < now - hours / 24.0;
}

void TBackupThread::RunJobIfDue() {
    TJobCursor& jobs = Config.KbmBackupsL;
    std::int32_t id = 0;
    std::string mode;
    std::string source;
    std::string target;
    {
        // The due test and the start step are one unit: a job removed in between would leave
        // the cursor on another job, or on none, where the edit would begin a blank one.
        auto unit = Config.LockUnit();
        if (jobs.RecordCount() == 0 || !IsDue(jobs.Current()))
            return;
        TControlsHold hold(Config.KbmBackups);
        {
            TChangeScope edit(jobs, TChangeScope::Begin::Edit);
            jobs.FieldByName("Status").SetAsString("R");
            if (jobs.FieldByName("Mode").AsString().empty())
                jobs.FieldByName("Mode").SetAsString("M");
            jobs.Post();
        }
        Config.SaveBackups();
        id = jobs.FieldByName("ID").AsInteger();
        mode = jobs.FieldByName("Mode").AsString();
        source = jobs.FieldByName("Source").AsString();
        target = jobs.FieldByName("Target").AsString();
    }

    SyncProgress.BackupRunning = true;
    SyncProgress.StatusText.Set("Backup #" + std::to_string(id) + " is running");
    if (JobStarted)
        JobStarted(id);
    bool ok = SyncFolders(PathString(source.begin(), source.end()),
                          PathString(target.begin(), target.end()), ModeFlags(mode));
    if (Terminated())
        return; // the outcome of a run cut short is never recorded

    std::string log = SyncProgress.RunLog.Get();
    {
        // Found again by its ID inside the unit, so that a removal in between cannot make the
        // write-back land on another job.
        auto unit = Config.LockUnit();
        if (!jobs.Locate("ID", id))
            return;
        TControlsHold hold(Config.KbmBackups);
        {
            TChangeScope edit(jobs, TChangeScope::Begin::Edit);
            if (ok)
                jobs.FieldByName("LastUpdate").SetAsDateTime(Now());
            jobs.FieldByName("Status").SetAsString(" ");
            jobs.FieldByName("Log").SetAsString(log);
            jobs.Post();
        }
        Config.SaveBackups();
    }
    if (JobFinished)
        JobFinished(id, ok, log);
}

} // namespace varnholt
