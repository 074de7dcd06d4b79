// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/backup_thread.h"

#include "jobstore/instance_lock.h"
#include "jobstore/job_excludes.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "scheduler/failure_command.h"
#include "scheduler/wait.h"
#include "sync/run_log.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace varnholt {

std::atomic<TBackupThread*> BackupThread{nullptr};

std::uint8_t ModeFlags(const std::string& mode) {
    if (mode == ModeMirror)
        return SyncMirror;
    if (mode == ModeCopy)
        return SyncCopy;
    return 0;
}

TBackupThread::TBackupThread(TDmConfig& config)
    : Now(platform::NowLocal), MonotonicNow(platform::MonotonicMilliseconds), Config(config) {}

TBackupThread::~TBackupThread() {
    if (Worker.joinable()) {
        Terminate();
        WaitFor();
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

void TBackupThread::CheckNow() {
    WaitCounter = 0;
    WakeUp.Wake();
}

void TBackupThread::WaitFor() {
    if (!Worker.joinable())
        return;
    // A Terminate from a signal handler could not wake the thread; this one can.
    WakeUp.Wake();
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
    ++PassCount;
}

void TBackupThread::Execute() {
    StartRun();
    // The count that began when the thread was created; a request made meanwhile is kept.
    CountStart = MonotonicNow();
    for (;;) {
        TakeTurn();
        if (WaitCounter.load() == 0) {
            // Left to the process that runs the backups, a request asks for nothing here.
            const bool passed = Scheduling;
            if (passed)
                GuardedPass(Resumed::AndStop);
            RestartCount();
            // Ended once the count runs again: a request made after the end is seen is not
            // taken for one made during the pass.
            if (passed)
                ++PassCount;
        }
        if (Terminated())
            return;
        WaitForNextTick(CountDownTick());
    }
}

void TBackupThread::WaitForNextTick(std::int64_t leftMilliseconds) {
    // Once a second at most: the ticks left, as WaitCounter shows them, stay right to the
    // second, and a termination raised from a signal handler is seen within one.
    constexpr std::int64_t Second = 1000;
    const std::int64_t untilNextSecond = (leftMilliseconds - 1) % Second + 1;
    const auto wait = static_cast<std::int32_t>(std::min(leftMilliseconds, untilNextSecond));
    WakeUp.Wait(wait, [this] { return WaitCounter.load() == 0 || Terminated(); });
}

void TBackupThread::TakeTurn() {
    if (!UsesSchedulerLock || SchedulerLock.Held())
        return;
    bool held = false;
    if (std::error_code error = TakeSchedulerLock(SchedulerLock, held)) {
        LeaveTurn("Backup error: cannot take the lock file \"" + SchedulerLockPath() + "\". " +
                  error.message() + "\r\nTrying again in a moment.");
        return;
    }
    if (!held) {
        LeaveTurn(ScheduledElsewhereText);
        return;
    }
    Scheduling = true;
    ResetProgress(WaitingText);
    try {
        // What the other one changed meanwhile, a job it left running included: its run
        // goes on here first.
        Config.TakeInChangesOnDisk();
        Resume = FindJobLeftRunning(Config);
    } catch (const std::exception& error) {
        if (PassFailed)
            PassFailed(error.what());
    }
    if (ScheduleChanged)
        ScheduleChanged(true);
}

void TBackupThread::LeaveTurn(const std::string& status) {
    const bool told = !Scheduling.exchange(false) && SyncProgress.StatusText.Get() == status;
    if (told)
        return;
    ResetProgress(status);
    if (ScheduleChanged)
        ScheduleChanged(false);
}

bool TBackupThread::KeepTurn() {
    if (!UsesSchedulerLock)
        return true;
    const std::string path = SchedulerLockPath();
    const bool heldBefore = SchedulerLock.Held();
    LockCheck check = LockCheck::Held;
    if (std::error_code error = CheckSchedulerLock(SchedulerLock, check))
        throw JobStoreError("Cannot take the lock file \"" + path + "\" again. " + error.message() +
                            ". No backup runs until it can be taken.");
    if (check == LockCheck::TakenAnew && heldBefore && Warned)
        Warned("The lock file \"" + path +
               "\" was removed or replaced while this instance held it; it is taken anew.");
    if (check != LockCheck::HeldElsewhere) {
        if (!Scheduling.exchange(true) && ScheduleChanged)
            ScheduleChanged(true);
        return true;
    }
    // A lock file removed from under this process let another start beside it, and that one
    // runs the backups now.
    LeaveTurn(ScheduledElsewhereText);
    return false;
}

void TBackupThread::RestartCount() {
    // A request that came during the pass is absorbed by it.
    CountStart = MonotonicNow();
    WaitCounter = TicksPerCount;
}

std::int64_t TBackupThread::CountDownTick() {
    // The ticks left follow the clock, not the number of wake-ups: a sleep may last longer
    // than asked on a busy machine, or end early when the thread is woken.
    std::int64_t elapsed = MonotonicNow() - CountStart;
    std::int64_t left = TicksPerCount - elapsed / TickMilliseconds;
    auto next = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, TicksPerCount));
    // A request for a pass (0) is kept, also one that arrives between the read and the store.
    std::int32_t counter = WaitCounter.load();
    if (counter != 0)
        WaitCounter.compare_exchange_strong(counter, next);
    return std::clamp<std::int64_t>(TicksPerCount * std::int64_t{TickMilliseconds} - elapsed, 0,
                                    TicksPerCount * std::int64_t{TickMilliseconds});
}

void TBackupThread::StartRun() {
    SyncProgress.Paused = false;
    SyncProgress.BackupRunning = false;
    SyncProgress.RunLog.Clear();
    ResetProgress(WaitingText);
    // The count starts full when the thread is created; a click on the status text that
    // comes while the run starts is kept, not overwritten here.
    Resume = FindJobLeftRunning(Config);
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
    }
}

void TBackupThread::Pass(Resumed resumed) {
    // What the other front ends wrote to the job file is taken in, so that the jobs they
    // added run, the jobs they removed do not, and the jobs they forced do.
    if (!KeepTurn())
        return;
    Config.TakeInChangesOnDisk();
    TellSaveNotes();
    JobCursor& jobs = Config.KbmBackupsL;
    std::optional<std::int32_t> resumedId;
    // Found again: what was taken in may have moved the job left running.
    if (std::exchange(Resume, false) && FindJobLeftRunning(Config))
        resumedId = jobs.Field(JobField::ID).AsInteger(); // begin at the job left running
    else
        jobs.First();
    WalkJobs(std::nullopt);
    if (resumedId && resumed == Resumed::ThenTheJobsBefore && !Terminated()) {
        jobs.First();
        WalkJobs(resumedId);
    }
    SyncProgress.BackupRunning = false;
    LastPassCounters = ReadCounters();
    ResetProgress(WaitingText);
}

void TBackupThread::WalkJobs(std::optional<std::int32_t> stopAtId) {
    JobCursor& jobs = Config.KbmBackupsL;
    while (!jobs.Eof()) {
        if (stopAtId && jobs.Field(JobField::ID).AsInteger() == *stopAtId)
            return;
        if (!SyncProgress.Paused)
            RunJobIfDue();
        if (Terminated())
            return;
        jobs.Next();
        SyncProgress.RunLog.Clear();
    }
}

void TBackupThread::TellSaveNotes() {
    for (const std::string& note : Config.TakeSaveNotes())
        if (Warned)
            Warned(note);
}

void TBackupThread::TellRefusals(const std::vector<std::string>& refusals) {
    if (SettingRefused)
        for (const std::string& refusal : refusals)
            SettingRefused(refusal);
}

// The run of the job with its own settings and the run's; a hold of an earlier run is
// dropped when this one goes.
BackupResult TBackupThread::RunJob(const JobRun& run, const RunSettings& settings) {
    const std::string jobFile = Config.GetCSVPath();
    std::vector<std::string> refusals;
    const JobSettings jobSettings = ReadJobSettings(jobFile, run.ID, &refusals);
    const ExcludeRules excludes = ReadJobExcludes(jobFile, run.ID, &refusals);
    TellRefusals(refusals);
    BackupRequest request;
    request.Source = PathString(run.Source.begin(), run.Source.end());
    request.Target = PathString(run.Target.begin(), run.Target.end());
    request.Flags = ModeFlags(run.Mode);
    request.JobId = run.ID;
    request.Keep = jobSettings.Keep;
    request.Hold = jobSettings.Hold;
    // Taken first, so that an approval is used up by the run it let go, even with --yes.
    request.Approved = TakeApproval(jobFile, run.ID) || ApproveAll.load();
    request.Options.Transfers = settings.Transfers;
    request.Options.Excludes = &excludes;
    BackupResult result = RunBackup(request);
    if (result.Outcome == BackupOutcome::Held)
        WriteHold(jobFile, run.ID, HoldText(result.Hold));
    else
        ClearHold(jobFile, run.ID);
    // After the walk's lines, so that the first reason in the log stays why the run failed.
    for (const std::string& refusal : refusals)
        AddLogLine(MessageLine(refusal));
    return result;
}

// The road of one job: its start step, the run, the write-back of the outcome.
void TBackupThread::RunJobIfDue() {
    std::optional<JobRun> run = BeginDueJob(Config, Now());
    if (!run)
        return;
    SyncProgress.BackupRunning = true;
    SyncProgress.StatusText.Set("Backup #" + std::to_string(run->ID) + " is running");
    if (JobStarted)
        JobStarted(run->ID);
    const RunSettings settings = ReadRunSettings(Config.GetCSVPath());
    TellRefusals(settings.Refusals);
    // The counters add up the whole pass: the job's own are what its run added.
    const ProgressCounters before = ReadCounters();
    const double started = Now();
    const BackupResult result = RunJob(*run, settings);
    if (Terminated()) {
        // The job keeps its state of before the run; only the outcome file tells that it was
        // stopped, and how far it came.
        KeepOutcome(run->ID, RunResult::Stopped, before, "", started);
        return;
    }
    for (const std::string& refusal : settings.Refusals)
        AddLogLine(MessageLine(refusal));
    // A held run changed nothing: without a last update the job stays due, and its next run
    // plans again and goes by itself once the source is back.
    const bool ok = result.Outcome == BackupOutcome::Done;
    std::string log = SyncProgress.RunLog.Get();
    bool recorded = RecordJobOutcome(Config, run->ID, ok, log, Now());
    TellSaveNotes();
    if (!recorded)
        return; // the job was removed while it ran
    const RunResult kept = ok                                      ? RunResult::Ok
                           : result.Outcome == BackupOutcome::Held ? RunResult::Held
                                                                   : RunResult::Failed;
    const std::string reason =
        KeepOutcome(run->ID, kept, before, ok ? "" : FirstReason(log), started);
    if (result.Outcome == BackupOutcome::Held) {
        if (JobHeld)
            JobHeld(run->ID, HoldText(result.Hold));
        return;
    }
    if (JobFinished)
        JobFinished(run->ID, ok, log);
    if (!ok && !settings.OnFailure.empty())
        if (std::string problem = RunFailureCommand(settings.OnFailure, run->ID, reason);
            !problem.empty() && Warned)
            Warned(problem);
}

std::string TBackupThread::KeepOutcome(std::int32_t id, RunResult result,
                                       const ProgressCounters& before, const std::string& reason,
                                       double started) {
    const std::string jobFile = Config.GetCSVPath();
    const ProgressCounters after = ReadCounters();
    LastOutcome outcome = NextOutcome(ReadLastOutcome(jobFile, id), Now(), result);
    outcome.FilesChecked = after.FileCount - before.FileCount;
    outcome.FilesCopied = after.CopiedFiles - before.CopiedFiles;
    outcome.BytesCopied = after.CopiedBytes - before.CopiedBytes;
    outcome.FilesDeleted = after.DeletedFiles - before.DeletedFiles;
    outcome.Reason = reason;
    // A failed run with no line at all says why all the same.
    if (result == RunResult::Failed && outcome.Reason.empty())
        outcome.Reason = NoReasonText;
    // An outcome that cannot be kept costs the next start its memory of this run, not the run.
    KeepRunRecord(Config, id, {started, outcome, SyncProgress.RunLog.Get()});
    return outcome.Reason;
}

} // namespace varnholt
