// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on the job list: jobs, log, add, remove, force, approve.

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/display_width.h"
#include "cli/exclude_commands.h"
#include "cli/exclude_options.h"
#include "cli/job_store_access.h"
#include "cli/json_line.h"
#include "cli/progress_display.h"
#include "cli/run_log_output.h"
#include "jobstore/date_time_text.h"
#include "jobstore/job_actions.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "jobstore/last_outcome.h"
#include "jobstore/run_history.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/text_values.h"
#include "sync/run_log.h"

#include <algorithm>
#include <limits>
#include <ostream>

namespace varnholt::cli {
namespace {

const char* const AddUsage =
    "Usage: varnholt-cli add SOURCE TARGET [--interval DAYS] [--mode mirror|copy]\n"
    "       [--keep-days N] [--keep-versions N] [--hold-files N] [--hold-percent N]\n"
    "       [--exclude PATTERN]... [--delete-excluded]\n";

// In the S column of a held job that is not running.
constexpr const char* HeldMarker = "H";

// The hold's text of the job, when it is held.
std::optional<std::string> HoldOf(const TDmConfig& config, const JobRecord& job) {
    const std::optional<std::int32_t> id = JobOf(job).ID;
    return id ? ReadHold(config.GetCSVPath(), *id) : std::nullopt;
}

// Below the job list: why the job is held and how to let it go.
std::string HoldLines(std::int32_t id, std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::string number = std::to_string(id);
    return "\nBackup #" + number + " is held (H): nothing was changed.\n" + text +
           "\nLet its next run go with: varnholt-cli approve " + number + "\n";
}

int Usage(Streams streams, const std::string& message, const char* usage) {
    PrintError(streams, message);
    streams.Err << usage;
    return ExitUsage;
}

// The one job ID of a command's arguments; gives the exit status when the command must not
// go on (its usage was asked for, or the arguments are wrong).
std::optional<int> ParseOneJobId(const std::vector<std::string>& args, Streams streams,
                                 const char* usage, std::int32_t& id,
                                 const std::vector<std::string>& switches = {},
                                 Arguments* given = nullptr,
                                 const std::vector<std::string>& options = {}) {
    Arguments parsed = ParseArguments(args, options, switches);
    if (given != nullptr)
        *given = parsed;
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    if (!parsed.Error.empty())
        return Usage(streams, parsed.Error, usage);
    if (parsed.Words.size() != 1)
        return Usage(streams, "give one job ID", usage);
    if (!ParseJobId(streams, parsed.Words[0], id))
        return ExitUsage;
    return std::nullopt;
}

// A command that takes one job ID (and the switches), run on the located job; the action is
// given the switches that were set.
template <typename Action>
int OnOneJob(const std::vector<std::string>& args, Streams streams, const char* usage,
             Action action, const std::vector<std::string>& switches = {}) {
    std::int32_t id = 0;
    Arguments parsed;
    if (std::optional<int> status = ParseOneJobId(args, streams, usage, id, switches, &parsed))
        return *status;
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Changing))
        return ExitFailed;
    try {
        auto unit = config.LockUnit();
        if (!LocateJob(streams, config, id))
            return ExitFailed;
        action(config, id, parsed.Options);
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        return ExitFailed;
    }
    ReportSaveWarnings(streams, config);
    return ExitOk;
}

// Lets the job's next run go whatever its plan, and says so.
void ApproveJob(TDmConfig& config, std::int32_t id, Streams streams) {
    if (std::error_code error = Approve(config.GetCSVPath(), id))
        throw JobStoreError("Cannot approve backup #" + std::to_string(id) + " in " +
                            HoldsFolder(config.GetCSVPath()) + ": " + error.message());
    streams.Out << "Backup #" << id
                << " is approved: its next run goes whatever it would change, once.\n";
}

// Missing folders are no refusal, but the user hears of them now rather than from a failed run.
void WarnOfMissingFolders(Streams streams, const std::string& source, const std::string& target) {
    for (const std::string& warning :
         {MissingSourceWarning(source), MissingTargetParentWarning(target)})
        if (!warning.empty())
            PrintWarning(streams, warning);
}

// A job as the add command's line gives it.
struct NewJob {
    std::string Source;
    std::string Target;
    std::int32_t Interval = DefaultInterval;
    bool Mirror = true;
    JobSettings Settings;
    bool SettingsGiven = false; // jobs.ini is written only when an option was given
    ExcludesChange Excludes;
};

// The options of the job's settings (job_settings.h): the option, the least value, and where
// it goes.
struct SettingOption {
    const char* Name;
    std::int32_t Least;
    std::int32_t Most;
    void (*Set)(JobSettings&, std::int32_t);
};

const SettingOption SettingOptions[] = {
    {"--keep-days", 0, MaxIntervalDays, [](JobSettings& s, std::int32_t n) { s.Keep.Days = n; }},
    {"--keep-versions", 0, 1000000, [](JobSettings& s, std::int32_t n) { s.Keep.Versions = n; }},
    {"--hold-files", 1, std::numeric_limits<std::int32_t>::max(),
     [](JobSettings& s, std::int32_t n) { s.Hold.MinFiles = n; }},
    {"--hold-percent", 1, 100, [](JobSettings& s, std::int32_t n) { s.Hold.Percent = n; }},
};

// The settings options of the parsed command line into the job; what is wrong, or "".
std::string ReadSettingOptions(const Arguments& parsed, NewJob& job) {
    for (const SettingOption& option : SettingOptions) {
        auto given = parsed.Options.find(option.Name);
        if (given == parsed.Options.end())
            continue;
        std::optional<std::int32_t> number =
            platform::ParseWholeNumber(given->second, option.Least, option.Most);
        if (!number)
            return std::string(option.Name) + " takes a whole number from " +
                   std::to_string(option.Least) + " to " + std::to_string(option.Most) + ", not '" +
                   given->second + "'";
        option.Set(job.Settings, *number);
        job.SettingsGiven = true;
    }
    return {};
}

// What the job keeps and when it is held, for the add's report.
std::string SettingsText(const JobSettings& settings) {
    const std::string hold = "; a run that would replace or delete " +
                             std::to_string(settings.Hold.MinFiles) + " files or " +
                             std::to_string(settings.Hold.Percent) +
                             "% of the backup, whichever is more, waits for approval";
    if (!KeepsVersions(settings.Keep.Days))
        return "Keeps no versions (--keep-days 0): replaced and deleted files are gone" + hold +
               ".\n";
    return "Keeps replaced and deleted files for " + std::to_string(settings.Keep.Days) +
           " days, the newest " + std::to_string(settings.Keep.Versions) + " of each file longer" +
           hold + ".\n";
}

// A folder as typed, made absolute so that the checks compare real places.
std::string JobFolder(const std::string& word) {
    std::string folder = FolderTextAsTyped(word);
    return folder.empty() ? folder : AbsoluteFolder(folder);
}

// The job of the parsed command line; what is wrong with it, or "".
std::string ReadNewJob(const Arguments& parsed, NewJob& job) {
    if (!parsed.Error.empty())
        return parsed.Error;
    if (parsed.Words.size() != 2)
        return "add needs a source folder and a target folder";
    if (std::string error = ReadModeOption(parsed, job.Mirror); !error.empty())
        return error;
    if (std::string error =
            ReadCountOption(parsed, "--interval", MaxIntervalDays, " of days", job.Interval);
        !error.empty())
        return error;
    if (std::string error = ReadSettingOptions(parsed, job); !error.empty())
        return error;
    if (auto patterns = parsed.Lists.find(ExcludeOption); patterns != parsed.Lists.end()) {
        if (std::string error = PatternsRefusal(patterns->second); !error.empty())
            return error;
        job.Excludes.Add = patterns->second;
    }
    if (parsed.Options.contains(DeleteExcludedSwitch))
        job.Excludes.DeleteExcluded = true;
    job.Source = JobFolder(parsed.Words[0]);
    job.Target = JobFolder(parsed.Words[1]);
    return {};
}

// Adds the job to the loaded table and says so.
void AddJob(TDmConfig& config, const NewJob& job, Streams streams) {
    std::int32_t id = AddBackupJob(config, job.Source, job.Target, job.Interval, job.Mirror);
    config.KbmBackups.Locate("ID", id);
    streams.Out << "Added backup #" << id << ": "
                << config.KbmBackups.FieldByName("Source").AsString() << " -> "
                << config.KbmBackups.FieldByName("Target").AsString() << ", "
                << (job.Mirror ? "mirror" : "copy") << ", every " << job.Interval
                << " days; it runs at the next check.\n";
    if (job.SettingsGiven)
        if (std::error_code error = WriteJobSettings(config.GetCSVPath(), id, job.Settings))
            throw JobStoreError("Cannot write the settings of backup #" + std::to_string(id) +
                                " to " + JobSettingsPath(config.GetCSVPath()) + ": " +
                                error.message());
    streams.Out << SettingsText(job.Settings);
    if (job.Excludes.Add.empty() && !job.Excludes.DeleteExcluded)
        return;
    WriteJobExcludes(streams, config, id, job.Excludes);
    streams.Out << JobExcludesText(config, id);
}

constexpr const char* NextRunTitle = "Next run";
constexpr const char* ResultTitle = "Last result";

// What the job is doing or last did, and when it runs next.
struct JobStatus {
    std::string Result; // running, held, ok, failed, stopped, or "never ran"
    std::string Reason; // of a failed or held run: the first reason
    std::string NextRun;
};

JobStatus StatusOf(const TDmConfig& config, const JobRecord& record,
                   const platform::DateTimeFormats& formats, double now) {
    const Job job = JobOf(record);
    const std::int32_t id = job.ID.value_or(0);
    JobStatus status;
    const std::optional<LastOutcome> outcome = ReadLastOutcome(config.GetCSVPath(), id);
    const std::optional<std::string> hold = ReadHold(config.GetCSVPath(), id);
    if (TrimFolderText(job.Status.value_or("")) == StatusRunning) {
        status.Result = "running";
    } else if (hold) {
        status.Result = "held";
        status.Reason = FirstReason(*hold);
    } else if (outcome) {
        status.Result = std::string(RunResultName(outcome->Result));
        if (outcome->Result == RunResult::Failed)
            status.Reason = outcome->Reason;
    } else {
        status.Result = "never ran";
    }
    if (status.Result == "running")
        status.NextRun = "now";
    else if (IsJobDue(job, now))
        status.NextRun = hold ? "next check, if approved" : "next check";
    else
        status.NextRun = FormatDateTime(*job.LastUpdate + job.Interval.value_or(0), formats);
    return status;
}

// The job as jobs --json prints it.
std::string JobJson(const TDmConfig& config, const JobRecord& record,
                    const platform::DateTimeFormats& formats, double now) {
    const Job job = JobOf(record);
    const JobStatus status = StatusOf(config, record, formats, now);
    JsonLine line;
    line.Add("id", job.ID.value_or(0))
        .Add("mode", job.Mode.value_or("") == "C" ? "copy" : "mirror")
        .Add("days", job.Interval.value_or(0))
        .Add("source", job.Source.value_or(""))
        .Add("target", job.Target.value_or(""))
        .Add("last_update", job.LastUpdate ? FormatDateTime(*job.LastUpdate, formats) : "")
        .Add("result", status.Result)
        .Add("reason", status.Reason)
        .Add("next_run", status.NextRun);
    return line.Text();
}

// One kept run: a heading with when it began and ended, its result and counters, then its
// log; with `json` an object of those, then the log's objects.
std::string RunText(const RunRecord& run, std::int32_t number, bool json, bool first = true) {
    const LastOutcome& outcome = run.Outcome;
    const std::string started = FormatFileDateTime(run.Started);
    const std::string ended = FormatFileDateTime(outcome.Ended);
    const std::string result(RunResultName(outcome.Result));
    if (json)
        return JsonLine()
                   .Add("event", "run")
                   .Add("run", number)
                   .Add("started", started)
                   .Add("ended", ended)
                   .Add("result", result)
                   .Add("reason", outcome.Reason)
                   .Add("checked", outcome.FilesChecked)
                   .Add("copied", outcome.FilesCopied)
                   .Add("copied_bytes", outcome.BytesCopied)
                   .Add("deleted", outcome.FilesDeleted)
                   .Text() +
               RunLogJson(run.Log);
    std::string text = first ? "" : "\n";
    text += "Run " + std::to_string(number) + ": " + started + " to " + ended + ", " + result +
            "; checked " + std::to_string(outcome.FilesChecked) + " files, copied " +
            std::to_string(outcome.FilesCopied) + " (" + FormatBytes(outcome.BytesCopied) +
            "), deleted " + std::to_string(outcome.FilesDeleted) + "\n";
    return text + RunLogText(run.Log);
}

} // namespace

int JobsCommand(const std::vector<std::string>& args, Streams streams) {
    const char* const usage = "Usage: varnholt-cli jobs [--json]\n";
    Arguments parsed = ParseArguments(args, {}, {"--json"});
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    if (!parsed.Error.empty() || !parsed.Words.empty())
        return Usage(streams, parsed.Error.empty() ? "jobs takes no arguments" : parsed.Error,
                     usage);
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Reading))
        return ExitFailed;
    std::vector<JobRecord> jobs = config.Jobs();
    platform::DateTimeFormats formats = platform::RegionalDateTimeFormats();
    const double now = platform::NowLocal();
    if (parsed.Options.contains("--json")) {
        for (const JobRecord& job : jobs)
            streams.Out << JobJson(config, job, formats, now);
        return ExitOk;
    }
    if (jobs.empty()) {
        streams.Out << "No backup jobs in " << config.GetCSVPath()
                    << ". Add one with: varnholt-cli add SOURCE TARGET\n";
        return ExitOk;
    }
    // The grid's columns: the shown fields with their titles, each as wide as its display
    // width or its longest value; then when each job runs next and how its last run went,
    // last, as a reason may be long.
    std::vector<const JobFieldDef*> columns;
    std::vector<std::size_t> widths;
    for (const JobFieldDef& def : JobFields)
        if (def.Shown) {
            columns.push_back(&def);
            widths.push_back(static_cast<std::size_t>(def.DisplayWidth));
        }
    std::vector<std::vector<std::string>> rows(1);
    for (const JobFieldDef* def : columns)
        rows[0].emplace_back(def->DisplayTitle);
    rows[0].insert(rows[0].end(), {NextRunTitle, ResultTitle});
    std::string holds;
    for (const JobRecord& job : jobs) {
        const std::optional<std::string> hold = HoldOf(config, job);
        rows.emplace_back();
        for (const JobFieldDef* def : columns) {
            std::string text = FieldValueText(job[def->Field], formats);
            if (def->Field == JobField::Status && hold && TrimFolderText(text).empty())
                text = std::string(HeldMarker); // a C text assigned in place: GCC 12 -Wrestrict
            rows.back().push_back(text);
        }
        const JobStatus status = StatusOf(config, job, formats, now);
        rows.back().push_back(status.NextRun);
        // A held job's reason stands below the list, with how to let it go.
        rows.back().push_back(hold || status.Reason.empty() ? status.Result
                                                            : status.Result + ": " + status.Reason);
        if (hold)
            holds += HoldLines(JobOf(job).ID.value_or(0), *hold);
    }
    streams.Out << ColumnsText(rows, widths) << holds;
    return ExitOk;
}

int LogCommand(const std::vector<std::string>& args, Streams streams) {
    const char* usage = "Usage: varnholt-cli log ID [--run N] [--json]\n";
    std::int32_t id = 0;
    Arguments parsed;
    if (std::optional<int> status =
            ParseOneJobId(args, streams, usage, id, {"--json"}, &parsed, {"--run"}))
        return *status;
    std::int32_t run = 0;
    if (std::string error =
            ReadCountOption(parsed, "--run", static_cast<std::int32_t>(RunHistoryDepth), "", run);
        !error.empty())
        return Usage(streams, error, usage);
    streams.Json = parsed.Options.contains("--json");
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Reading) || !LocateJob(streams, config, id))
        return ExitFailed;
    const std::vector<RunRecord> runs = ReadRunHistory(config.GetCSVPath(), id);
    if (run > 0) {
        if (static_cast<std::size_t>(run) > runs.size()) {
            PrintError(streams, "backup #" + std::to_string(id) + " keeps " +
                                    std::to_string(runs.size()) + " runs; there is no run " +
                                    std::to_string(run));
            return ExitFailed;
        }
        streams.Out << RunText(runs[static_cast<std::size_t>(run) - 1], run, streams.Json);
        return ExitOk;
    }
    if (runs.empty()) {
        // A job that ran before runs were kept still has its last log in the job file.
        const std::string log = config.KbmBackups.FieldByName("Log").AsString();
        streams.Out << (streams.Json ? RunLogJson(log) : RunLogText(log));
        return ExitOk;
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
        streams.Out << RunText(runs[i], static_cast<std::int32_t>(i + 1), streams.Json, i == 0);
    return ExitOk;
}

int AddCommand(const std::vector<std::string>& args, Streams streams) {
    Arguments parsed = ParseArguments(args,
                                      {"--interval", "--mode", "--keep-days", "--keep-versions",
                                       "--hold-files", "--hold-percent"},
                                      {DeleteExcludedSwitch}, {ExcludeOption});
    if (parsed.Help) {
        streams.Out << AddUsage;
        return ExitOk;
    }
    NewJob job;
    if (std::string error = ReadNewJob(parsed, job); !error.empty())
        return Usage(streams, error, AddUsage);
    if (std::string refusal = CheckNewJobFolders(job.Source, job.Target); !refusal.empty()) {
        PrintError(streams, refusal);
        return ExitFailed;
    }

    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Changing))
        return ExitFailed;
    try {
        AddJob(config, job, streams);
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        return ExitFailed;
    }
    ReportSaveWarnings(streams, config);
    WarnOfMissingFolders(streams, job.Source, job.Target);
    return ExitOk;
}

int RemoveCommand(const std::vector<std::string>& args, Streams streams) {
    return OnOneJob(args, streams, "Usage: varnholt-cli remove ID\n",
                    [&](TDmConfig& config, std::int32_t id, const auto&) {
                        RemoveBackup(config);
                        streams.Out << "Removed backup #" << id << ".\n";
                    });
}

int ForceCommand(const std::vector<std::string>& args, Streams streams) {
    return OnOneJob(args, streams, "Usage: varnholt-cli force ID [--yes]\n",
                    [&](TDmConfig& config, std::int32_t id, const auto& options) {
                        ForceBackup(config);
                        streams.Out << "Backup #" << id << " runs at the next check.\n";
                        if (options.contains("--yes"))
                            ApproveJob(config, id, streams);
                    },
                    {"--yes"});
}

int ApproveCommand(const std::vector<std::string>& args, Streams streams) {
    return OnOneJob(
        args, streams, "Usage: varnholt-cli approve ID\n",
        [&](TDmConfig& config, std::int32_t id, const auto&) { ApproveJob(config, id, streams); });
}

} // namespace varnholt::cli
