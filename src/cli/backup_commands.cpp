// The commands that run backups from the job list: run (one pass now) and daemon (the backup
// thread in the foreground until it is told to stop).

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/job_store_access.h"
#include "cli/progress_display.h"
#include "platform/terminal.h"
#include "scheduler/backup_thread.h"
#include "sync/sync_progress.h"

#include <atomic>
#include <ostream>
#include <utility>

namespace varnholt::cli {
namespace {

// An interrupt stops the thread that runs the backups.
void TerminateOnInterrupt(void* thread) {
    static_cast<TBackupThread*>(thread)->Terminate();
}

// " (SOURCE -> TARGET)" of the job: a walk that cannot begin logs nothing, so the report
// names the places to look at.
std::string FoldersOf(TDmConfig& config, std::int32_t id) {
    for (const JobRecord& job : config.Jobs()) {
        const auto* jobId = std::get_if<std::int32_t>(&job[JobField::ID]);
        if (jobId != nullptr && *jobId == id) {
            auto text = [&](JobField field) {
                const auto* value = std::get_if<std::string>(&job[field]);
                return value != nullptr ? *value : std::string();
            };
            return " (" + text(JobField::Source) + " -> " + text(JobField::Target) + ")";
        }
    }
    return std::string();
}

// Reports each job's outcome and counts the failures.
struct JobReport {
    std::atomic<int> Ran{0};
    std::atomic<int> Failed{0};
    std::atomic<int> Held{0};

    // `say` writes a line to Out, `warn` a warning to Err.
    template <typename Say, typename Warn>
    void Attach(TBackupThread& thread, TDmConfig& config, Say say, Warn warn) {
        thread.SettingRefused = warn;
        thread.JobStarted = [&config, say](std::int32_t id) {
            // The start of a job is the first save of the pass.
            if (std::string warning = KeptFileWarning(config); !warning.empty())
                say("Warning: " + warning + ".");
            say("Backup #" + std::to_string(id) + " is running");
        };
        thread.JobFinished = [this, &config, say](std::int32_t id, bool ok,
                                                  const std::string& log) {
            ++Ran;
            if (ok) {
                say("Backup #" + std::to_string(id) + " finished.");
                return;
            }
            ++Failed;
            std::string text = "Backup #" + std::to_string(id) + " failed: ";
            text += log.empty() ? "source or target folder not reachable" + FoldersOf(config, id)
                                : RunLogText(log);
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            say(text);
        };
        thread.JobHeld = [this, say](std::int32_t id, const std::string& text) {
            ++Held;
            std::string lines =
                "Backup #" + std::to_string(id) + " is held, nothing changed: " + text;
            while (!lines.empty() && lines.back() == '\n')
                lines.pop_back();
            say(lines + "\nLet it go with: varnholt-cli approve " + std::to_string(id));
        };
        thread.PassFailed = [this, say](const std::string& message) {
            ++Failed;
            say("Backup error: " + message);
        };
        thread.Warned = [say](const std::string& message) { say("Warning: " + message); };
    }
};

// The shutdown: the table is saved in its state, a job cut short stays marked running.
bool SaveOnShutdown(Streams streams, TDmConfig& config) {
    try {
        config.SaveBackupsOnShutdown();
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        return false;
    }
    ReportSaveWarnings(streams, config);
    return true;
}

} // namespace

int RunCommand(const std::vector<std::string>& args, Streams streams) {
    const char* const usage = "Usage: varnholt-cli run [--dry-run] [--yes]\n";
    Arguments parsed = ParseArguments(args, {}, {"--dry-run", "--yes"});
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    if (!parsed.Error.empty() || !parsed.Words.empty()) {
        PrintError(streams, parsed.Error.empty() ? "run takes no arguments" : parsed.Error);
        streams.Err << usage;
        return ExitUsage;
    }
    if (parsed.Options.contains("--dry-run"))
        return DueJobsDryRun(streams);
    platform::FileLock turn;
    TDmConfig config;
    if (!TakeSchedulerTurn(streams, turn) || !LoadJobs(streams, config, LoadFor::Changing))
        return ExitFailed;

    ClearProgress();
    TBackupThread thread(config);
    thread.ApproveAll = parsed.Options.contains("--yes");
    ProgressDisplay display(streams);
    JobReport report;
    report.Attach(
        thread, config, [&display](const std::string& line) { display.Say(line); },
        [&display](const std::string& message) { display.Warn(message); });
    platform::InterruptWatch interrupt(TerminateOnInterrupt, &thread);
    thread.RunOnePass();
    display.Stop();
    interrupt.Stop();

    streams.Out << SummaryText(thread.LastPassCounters, display.Elapsed()) << '\n';
    if (thread.Terminated()) {
        SaveOnShutdown(streams, config);
        PrintError(streams, "stopped by the user; the job cut short runs again at the next check");
        return ExitInterrupted;
    }
    if (report.Ran == 0 && report.Failed == 0 && report.Held == 0)
        streams.Out << "No backup job was due.\n";
    return report.Failed > 0 || report.Held > 0 ? ExitFailed : ExitOk;
}

int DaemonCommand(const std::vector<std::string>& args, Streams streams) {
    if (std::optional<int> status = CheckNoArguments(args, streams, "daemon"))
        return *status;
    TDmConfig config;
    config.LockJobFileWhileInUse();
    // A job file that cannot be read is reported, and moved aside by the first save; the
    // backups of the jobs that were read still run.
    LoadJobs(streams, config, LoadFor::Reading);

    ClearProgress();
    TBackupThread thread(config);
    std::mutex outputGuard;
    auto say = [&](const std::string& line) {
        std::lock_guard guard(outputGuard);
        streams.Out << line << '\n' << std::flush;
    };
    auto warn = [&](const std::string& message) {
        std::lock_guard guard(outputGuard);
        PrintWarning(streams, message);
        streams.Err << std::flush;
    };
    JobReport report;
    report.Attach(thread, config, say, warn);
    // Whoever holds the scheduler's lock runs the backups: started while the desktop program
    // runs them, this one waits for it to end instead of failing.
    thread.ScheduleUnderLock();
    bool waited = false;
    thread.ScheduleChanged = [&](bool here) {
        if (here && std::exchange(waited, false))
            say("The backups of this job list run here now.");
        if (!here && !std::exchange(waited, true))
            say("Another Varnholt (the desktop program) runs the backups of this job list; "
                "this one waits and takes over when it ends.");
    };
    BackupThread = &thread;
    platform::InterruptWatch interrupt(TerminateOnInterrupt, &thread);
    say("Varnholt is running with " + std::to_string(config.KbmBackups.RecordCount()) +
        " backup jobs from " + config.GetCSVPath() +
        ". Due jobs run at each check, every 15 minutes; Ctrl+C stops.");
    thread.Init();

    thread.WaitFor();
    interrupt.Stop();
    BackupThread = nullptr;
    if (!SaveOnShutdown(streams, config))
        return ExitFailed;
    say("Stopped; the job list is saved.");
    return ExitOk;
}

} // namespace varnholt::cli
