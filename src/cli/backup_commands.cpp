// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that run backups from the job list: run (one pass now) and daemon (the backup
// thread in the foreground until it is told to stop).

#include "cli/action_lines.h"
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/job_store_access.h"
#include "cli/json_line.h"
#include "cli/progress_display.h"
#include "cli/run_log_output.h"
#include "platform/desktop_notification.h"
#include "platform/terminal.h"
#include "scheduler/backup_thread.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "util/version.h"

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

    // `say` writes a line to Out, `fail` one that tells of a failure to Err, `warn` a warning
    // to Err; with `json` Out has one object a line (json_line.h) and Err the failures as
    // ever.
    template <typename Say, typename Fail, typename Warn>
    void Attach(TBackupThread& thread, TDmConfig& config, Say say, Fail fail, Warn warn,
                bool json) {
        thread.SettingRefused = warn;
        thread.JobStarted = [&config, say, warn, json](std::int32_t id) {
            // The start of a job is the first save of the pass.
            if (std::string warning = KeptFileWarning(config); !warning.empty())
                warn(warning + ".");
            say(json ? Object("started", id).Text()
                     : "Backup #" + std::to_string(id) + " is running");
        };
        thread.JobFinished = [this, &config, say, fail, json](std::int32_t id, bool ok,
                                                              const std::string& log) {
            ++Ran;
            if (ok) {
                say(json ? Object("finished", id).Add("result", "ok").Text()
                         : "Backup #" + std::to_string(id) + " finished.");
                return;
            }
            ++Failed;
            const std::string reason =
                log.empty() ? NoReasonText + FoldersOf(config, id) : FirstReason(log);
            if (json)
                say(Object("finished", id).Add("result", "failed").Add("reason", reason).Text() +
                    RunLogJson(log));
            std::string text = "Backup #" + std::to_string(id) + " failed: ";
            text += log.empty() ? reason : RunLogText(log);
            fail(Trimmed(text));
        };
        thread.JobHeld = [this, say, fail, json](std::int32_t id, const std::string& text) {
            ++Held;
            if (json)
                say(Object("finished", id).Add("result", "held").Add("reason", text).Text());
            fail(Trimmed("Backup #" + std::to_string(id) + " is held, nothing changed: " + text) +
                 "\nLet it go with: varnholt-cli approve " + std::to_string(id));
        };
        thread.PassFailed = [this, fail](const std::string& message) {
            ++Failed;
            fail("Backup error: " + message);
        };
        thread.Warned = warn;
    }

    static JsonLine Object(const char* event, std::int32_t id) {
        JsonLine line;
        line.Add("event", event).Add("job", id);
        return line;
    }
    static std::string Trimmed(std::string text) {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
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
    const char* const usage =
        "Usage: varnholt-cli run [-n|--dry-run [-v|--verbose]] [--yes] [-q|--quiet] [--json]\n";
    Arguments parsed =
        ParseArguments(args, {}, {"--dry-run", "--verbose", "--yes", "--quiet", "--json"});
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    const bool dryRun = parsed.Options.contains("--dry-run");
    if (parsed.Error.empty() && !dryRun && parsed.Options.contains("--verbose"))
        parsed.Error = "--verbose goes with --dry-run";
    if (!parsed.Error.empty() || !parsed.Words.empty()) {
        PrintError(streams, parsed.Error.empty() ? "run takes no arguments" : parsed.Error);
        streams.Err << usage;
        return ExitUsage;
    }
    streams.Quiet = parsed.Options.contains("--quiet");
    streams.Json = parsed.Options.contains("--json");
    if (dryRun)
        return DueJobsDryRun(streams, parsed.Options.contains("--verbose"));
    platform::FileLock turn;
    TDmConfig config;
    if (!TakeSchedulerTurn(streams, turn) || !LoadJobs(streams, config, LoadFor::Changing))
        return ExitFailed;

    ClearProgress();
    TBackupThread thread(config);
    thread.ApproveAll = parsed.Options.contains("--yes");
    ProgressDisplay display(streams);
    JobReport report;
    const bool json = streams.Json;
    report.Attach(
        thread, config,
        [&display, json](std::string line) {
            if (json && !line.empty())
                line.pop_back(); // Say ends the line
            display.Say(line);
        },
        [&display](const std::string& line) { display.Fail(line); },
        [&display](const std::string& message) { display.Warn(message); }, json);
    platform::InterruptWatch interrupt(TerminateOnInterrupt, &thread);
    thread.RunOnePass();
    display.Stop();
    interrupt.Stop();

    const bool ok = report.Failed == 0 && report.Held == 0 && !thread.Terminated();
    if (json)
        streams.Out << SummaryJson(thread.LastPassCounters, nullptr, ok, display.Elapsed().count());
    else if (!streams.Quiet)
        streams.Out << SummaryText(thread.LastPassCounters, display.Elapsed()) << '\n';
    if (thread.Terminated()) {
        SaveOnShutdown(streams, config);
        PrintError(streams, "stopped by the user; the job cut short runs again at the next check");
        return ExitInterrupted;
    }
    if (report.Ran == 0 && report.Failed == 0 && report.Held == 0 && !json && !streams.Quiet)
        streams.Out << "No backup job was due.\n";
    return ok ? ExitOk : ExitFailed;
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
    auto fail = [&](const std::string& line) {
        std::lock_guard guard(outputGuard);
        streams.Err << line << '\n' << std::flush;
    };
    auto warn = [&](const std::string& message) {
        std::lock_guard guard(outputGuard);
        PrintWarning(streams, message);
        streams.Err << std::flush;
    };
    JobReport report;
    report.Attach(thread, config, say, fail, warn, false);
    // The service tells a failed run on the desktop too, where the session has a notification
    // service; the report on Err stays the record of it.
    thread.JobFinished = [told = thread.JobFinished](std::int32_t id, bool ok,
                                                     const std::string& log) {
        told(id, ok, log);
        if (!ok)
            platform::ShowDesktopNotification(
                {"Varnholt", AppId, "Backup #" + std::to_string(id) + " failed",
                 log.empty() ? std::string(NoReasonText) : FirstReason(log)});
    };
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
