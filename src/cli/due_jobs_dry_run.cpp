// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-cli run --dry-run: what the due jobs would do, with the job file left exactly as it
// is (no job marked running, no time of the last update, no log).

#include "cli/action_lines.h"
#include "cli/cli.h"
#include "cli/exclude_options.h"
#include "cli/job_store_access.h"
#include "cli/json_line.h"
#include "cli/progress_display.h"
#include "cli/run_log_output.h"
#include "jobstore/job.h"
#include "jobstore/job_excludes.h"
#include "platform/local_time.h"
#include "platform/terminal.h"
#include "scheduler/backup_thread.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <ostream>

namespace varnholt::cli {
namespace {

PathString PathOf(const std::optional<std::string>& text) {
    const std::string value = text.value_or(std::string());
    return PathString(value.begin(), value.end());
}

// One due job's dry run, told as the dry run of sync tells it; true when it would succeed.
bool DryRunJob(const Job& job, const std::string& jobFile, Streams streams, bool verbose) {
    if (streams.Json)
        streams.Out << JsonLine()
                           .Add("event", "job")
                           .Add("job", job.ID.value_or(0))
                           .Add("source", job.Source.value_or(""))
                           .Add("target", job.Target.value_or(""))
                           .Text();
    else if (!streams.Quiet)
        streams.Out << "Backup #" << job.ID.value_or(0) << " (" << job.Source.value_or("") << " -> "
                    << job.Target.value_or("") << ") would run:\n";
    // The start step makes an empty Mode a mirror's.
    const std::string mode = job.Mode.value_or("").empty() ? std::string(ModeMirror) : *job.Mode;
    const PathString target = PathOf(job.Target);
    ClearProgress();
    ProgressDisplay display(streams);
    ActionTally tally;
    std::vector<std::string> refusals;
    const ExcludeRules excludes = ReadJobExcludes(jobFile, job.ID.value_or(0), &refusals);
    for (const std::string& refusal : refusals)
        PrintWarning(streams, refusal);
    SyncOptions options = PrintedSteps(tally, display, target, true, streams.Json);
    options.Excludes = &excludes;
    const PathString source = PathOf(job.Source);
    // What is left out is named only where asked, as sync names it.
    if (verbose)
        options.ExcludedObserver = [&display, &source](const PathString& path) {
            display.Say(ExcludedLine(path, source));
        };
    bool ok = SyncFolders(source, target, ModeFlags(mode), options);
    display.Stop();
    if (streams.Json)
        streams.Out << SummaryJson(ReadCounters(), &tally, ok, display.Elapsed().count());
    else if (!streams.Quiet)
        streams.Out << DryRunSummary(tally, ReadCounters()) << '\n';
    PrintRunLog(streams, SyncProgress.RunLog.Get(), false);
    return ok;
}

} // namespace

int DueJobsDryRun(Streams streams, bool verbose) {
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Reading))
        return ExitFailed;
    const double now = platform::NowLocal();
    platform::InterruptWatch interrupt(StopWalkOnInterrupt, nullptr);
    int due = 0;
    int failing = 0;
    for (const JobRecord& record : config.Jobs()) {
        const Job job = JobOf(record);
        if (!IsJobDue(job, now))
            continue;
        ++due;
        if (!DryRunJob(job, config.GetCSVPath(), streams, verbose))
            ++failing;
        if (SyncProgress.SyncAbort) {
            PrintError(streams, "stopped by the user; nothing was changed");
            return ExitInterrupted;
        }
    }
    interrupt.Stop();
    if (due == 0 && !streams.Json && !streams.Quiet)
        streams.Out << "No backup job was due.\n";
    if (failing > 0) {
        PrintError(streams, std::to_string(failing) +
                                " of the due jobs would fail; the lines above name each entry "
                                "and why");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace varnholt::cli
