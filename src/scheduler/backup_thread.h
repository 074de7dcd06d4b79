// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The backup thread: counts down about 15 minutes, then walks the job table through its own
// cursor, runs each due job (backup_run.h) and writes the outcome back into the job and
// the job file; then counts down again.

#include "jobstore/dm_config.h"
#include "jobstore/job_actions.h"
#include "jobstore/last_outcome.h"
#include "jobstore/run_settings.h"
#include "platform/file_lock.h"
#include "platform/thread_priority.h"
#include "scheduler/wait.h"
#include "sync/backup_run.h"
#include "sync/sync_progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varnholt {

// Shown between passes.
inline constexpr const char* WaitingText =
    "Waiting... \r\nChecking each 15 min.\r\nor click here...";
// Shown while another process (varnholt-cli daemon, the desktop program) runs the backups.
inline constexpr const char* ScheduledElsewhereText =
    "The Varnholt service (varnholt-cli daemon)\r\nor another Varnholt runs the backups.\r\n"
    "Taken over here when it ends.";
// Ticks of 10 ms in one count-down: about 15 minutes.
inline constexpr std::int32_t TicksPerCount = 90000;
inline constexpr std::int32_t TickMilliseconds = 10;

class TBackupThread {
public:
    // Created suspended: nothing runs until Init.
    explicit TBackupThread(TDmConfig& config);
    // A thread still running is told to terminate and waited for.
    virtual ~TBackupThread();
    TBackupThread(const TBackupThread&) = delete;
    TBackupThread& operator=(const TBackupThread&) = delete;

    // Ticks left before the next pass, as the clock counts them; 0 asks for a pass. While the
    // thread waits it brings the count up to date once a second; a request is made through
    // CheckNow, which also wakes the thread.
    std::atomic<std::int32_t> WaitCounter{TicksPerCount};
    // Every run of this thread goes whatever its plan, as an approval of each job would let it
    // (`run --yes`).
    std::atomic<bool> ApproveAll{false};
    // Passes ended since the thread was created, for front ends that report each pass.
    std::atomic<std::int64_t> PassCount{0};
    // The counters as the last pass left them, before they were started afresh. Written by
    // the backup thread; read once PassCount has moved.
    ProgressCounters LastPassCounters;

    // Sets the lowest priority and starts the run on a thread of its own.
    void Init();
    // Before Init: this thread runs the backups only while this process holds the scheduler's
    // lock beside the job file (jobstore/instance_lock.h). While another process holds it,
    // the passes are left to that one, the status says so, and the lock is tried again at
    // every wake-up, so that this thread takes over once the other ends.
    void ScheduleUnderLock() { UsesSchedulerLock = true; }
    // True while this thread runs the backups (always, unless under the scheduler's lock).
    bool RunsBackups() const { return Scheduling.load(); }
    // Asks for a pass at once (WaitCounter := 0) and wakes the waiting thread; a request that
    // comes during a pass is absorbed by it.
    void CheckNow();
    // Asks the run to end: a running copy ends at its next check, a count-down within a
    // second (at once when WaitFor or the destructor follows). Only stores to atomic flags, so
    // a signal handler may call it.
    void Terminate();
    bool Terminated() const { return TerminatedFlag.load(); }
    // Wakes a waiting run (after Terminate it then ends at once) and blocks until the run has
    // ended; returns at once for a thread that never started.
    void WaitFor();
    // True once the run has ended (or when it never started).
    bool Finished() const { return !Started.load() || Ended.load(); }

    // One of the six levels; may be set at any moment, before or after Init.
    std::error_code SetPriority(platform::ThreadPriority priority);
    platform::ThreadPriority Priority() const { return Level.load(); }

    // The start of a run and one pass, at once and on the calling thread: for a front end
    // that runs the due jobs without waiting for the count-down. A pass that begins at a job
    // cut short goes on with the jobs before it, since no later pass will come for them.
    void RunOnePass();

    // The local date-time of the due test and of LastUpdate; tests drive it.
    std::function<double()> Now;
    // Milliseconds on a monotonic clock, by which the count-down measures its 15 minutes;
    // tests drive it.
    std::function<std::int64_t()> MonotonicNow;
    // Told on the backup thread when a job's run begins, after its start was saved.
    std::function<void(std::int32_t id)> JobStarted;
    // Told on the backup thread after the outcome of a job's run was written back.
    std::function<void(std::int32_t id, bool ok, const std::string& log)> JobFinished;
    // Told on the backup thread, before a job's run begins, of each line of the settings file
    // that its run could not use (see run_settings.h). The run log of the run tells them too.
    std::function<void(const std::string& refusal)> SettingRefused;
    // Told on the backup thread when a job's run was held (nothing changed; backup_run.h), with
    // the hold's text, after the outcome was written back. The job stays due: its next run
    // plans again.
    std::function<void(std::int32_t id, const std::string& text)> JobHeld;
    // Told on the backup thread when an error of the job table or the job file ended a pass.
    std::function<void(const std::string& message)> PassFailed;
    // Told on the backup thread when, under the scheduler's lock, the backups come to run here
    // (true) or are left to another process (false); told once at the start either way.
    std::function<void(bool here)> ScheduleChanged;
    // Told on the backup thread of what a pass did to the job store beyond its jobs' runs
    // (the lock file taken anew, a job given a new ID; TDmConfig::TakeSaveNotes).
    std::function<void(const std::string& message)> Warned;

protected:
    // Raises the abort flags: the wait's first, then the engine's.
    virtual void TerminatedSet();
    // The whole run: its start, then count-downs and passes until terminated.
    virtual void Execute();

private:
    // Whether a pass that resumes a job cut short goes on with the jobs before it.
    enum class Resumed { AndStop, ThenTheJobsBefore };
    void StartRun();
    void Pass(Resumed resumed);
    void GuardedPass(Resumed resumed);
    void WalkJobs(std::optional<std::int32_t> stopAtId);
    void RestartCount();
    void RunJobIfDue();
    BackupResult RunJob(const JobRun& run, const RunSettings& settings);
    void TellRefusals(const std::vector<std::string>& refusals);
    // Brings WaitCounter up to date with the clock; gives the milliseconds left in the count.
    std::int64_t CountDownTick();
    // Sleeps until the count's next whole second or its end, or a wake-up.
    void WaitForNextTick(std::int64_t leftMilliseconds);
    void ApplyPriority();
    // Under the scheduler's lock: takes it when free. KeepTurn, before a pass, checks that it
    // still holds the file at its path; false when another process took over.
    void TakeTurn();
    bool KeepTurn();
    void LeaveTurn(const std::string& status);
    void TellSaveNotes();
    // Keeps the outcome of the job's run that began at `started`, its counters those added
    // since `before`, and the run in the job's history; gives the reason it kept.
    std::string KeepOutcome(std::int32_t id, RunResult result, const ProgressCounters& before,
                            const std::string& reason, double started);

    TDmConfig& Config;
    std::thread Worker;
    WakeUpSignal WakeUp;
    std::atomic<bool> TerminatedFlag{false};
    std::atomic<bool> Started{false};
    std::atomic<bool> Ended{false};
    std::atomic<platform::ThreadPriority> Level{platform::ThreadPriority::Lowest};
    std::atomic<platform::ThreadId> WorkerId{0};
    bool UsesSchedulerLock = false;
    platform::FileLock SchedulerLock;
    std::atomic<bool> Scheduling{true};
    // A job was left at "R" by a run cut short: the first pass begins there.
    bool Resume = false;
    // When the count-down began, on MonotonicNow.
    std::int64_t CountStart = 0;
};

// The engine's mode flags of a job's Mode as it reads after the start step (which makes an
// empty one "M").
std::uint8_t ModeFlags(const std::string& mode);

// The one backup thread of the process, for the front ends; null until one is created. Atomic
// because a front end looks at it from threads of its own while the command sets and clears it.
extern std::atomic<TBackupThread*> BackupThread;

} // namespace varnholt
