// The commands on the job list: jobs, log, add, remove, force.

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/display_width.h"
#include "cli/job_store_access.h"
#include "cli/progress_display.h"
#include "jobstore/date_time_text.h"
#include "jobstore/job_actions.h"
#include "platform/file_system.h"
#include "platform/local_time.h"

#include <algorithm>
#include <ostream>

namespace varnholt::cli {
namespace {

const char* const AddUsage =
    "Usage: varnholt-cli add SOURCE TARGET [--interval DAYS] [--mode mirror|copy]\n";

int Usage(Streams streams, const std::string& message, const char* usage) {
    PrintError(streams, message);
    streams.Err << usage;
    return ExitUsage;
}

// The one job ID of a command's arguments; gives the exit status when the command must not
// go on (its usage was asked for, or the arguments are wrong).
std::optional<int> ParseOneJobId(const std::vector<std::string>& args, Streams streams,
                                 const char* usage, std::int32_t& id) {
    Arguments parsed = ParseArguments(args, {});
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

// A command that takes one job ID, run on the located job under the instance lock.
template <typename Action>
int OnOneJob(const std::vector<std::string>& args, Streams streams, const char* usage,
             Action action) {
    std::int32_t id = 0;
    if (std::optional<int> status = ParseOneJobId(args, streams, usage, id))
        return *status;
    platform::SingleInstanceLock lock;
    TDmConfig config;
    if (!TakeInstanceLock(streams, lock, config) || !LoadJobs(streams, config, LoadFor::Changing))
        return ExitFailed;
    try {
        auto unit = config.LockUnit();
        if (!LocateJob(streams, config, id))
            return ExitFailed;
        action(config, id);
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        return ExitFailed;
    }
    ReportSaveWarnings(streams, config);
    return ExitOk;
}

// A share may be offline while the job is added, so missing folders are no refusal; but a
// typing error would otherwise show only as a failed run, later.
void WarnOfMissingFolders(Streams streams, const std::string& source, const std::string& target) {
    if (!platform::FolderExists(source))
        PrintWarning(streams, "the source folder " + source +
                                  " is not there now; the job fails until it is");
    std::string parent = platform::ParentFolder(target);
    if (!platform::FolderExists(target) && !platform::FolderExists(parent))
        PrintWarning(streams, "the folder " + parent + " that is to hold the target folder is " +
                                  "not there now; the job fails until it is (a run makes only " +
                                  "the target folder itself)");
}

// A job as the add command's line gives it.
struct NewJob {
    std::string Source;
    std::string Target;
    std::int32_t Interval = DefaultInterval;
    bool Mirror = true;
};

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
}

} // namespace

int JobsCommand(const std::vector<std::string>& args, Streams streams) {
    if (std::optional<int> status = CheckNoArguments(args, streams, "jobs"))
        return *status;
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Reading))
        return ExitFailed;
    std::vector<JobRecord> jobs = config.Jobs();
    if (jobs.empty()) {
        streams.Out << "No backup jobs in " << config.GetCSVPath()
                    << ". Add one with: varnholt-cli add SOURCE TARGET\n";
        return ExitOk;
    }
    // The grid's columns: the shown fields with their titles, each as wide as its display
    // width or its longest value.
    platform::DateTimeFormats formats = platform::RegionalDateTimeFormats();
    std::vector<const JobFieldDef*> columns;
    for (const JobFieldDef& def : JobFields)
        if (def.Shown)
            columns.push_back(&def);
    std::vector<std::vector<std::string>> rows(1);
    for (const JobFieldDef* def : columns)
        rows[0].emplace_back(def->DisplayTitle);
    for (const JobRecord& job : jobs) {
        rows.emplace_back();
        for (const JobFieldDef* def : columns)
            rows.back().push_back(FieldValueText(job[def->Field], formats));
    }
    std::vector<std::size_t> widths;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        std::size_t width = static_cast<std::size_t>(columns[c]->DisplayWidth);
        for (const auto& row : rows)
            width = std::max(width, DisplayWidth(row[c]));
        widths.push_back(width);
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - DisplayWidth(row[c]) + 1, ' ');
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        streams.Out << line << '\n';
    }
    return ExitOk;
}

int LogCommand(const std::vector<std::string>& args, Streams streams) {
    const char* usage = "Usage: varnholt-cli log ID\n";
    std::int32_t id = 0;
    if (std::optional<int> status = ParseOneJobId(args, streams, usage, id))
        return *status;
    TDmConfig config;
    if (!LoadJobs(streams, config, LoadFor::Reading) || !LocateJob(streams, config, id))
        return ExitFailed;
    streams.Out << RunLogText(config.KbmBackups.FieldByName("Log").AsString());
    return ExitOk;
}

int AddCommand(const std::vector<std::string>& args, Streams streams) {
    Arguments parsed = ParseArguments(args, {"--interval", "--mode"});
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

    platform::SingleInstanceLock lock;
    TDmConfig config;
    if (!TakeInstanceLock(streams, lock, config) || !LoadJobs(streams, config, LoadFor::Changing))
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
                    [&](TDmConfig& config, std::int32_t id) {
                        RemoveBackup(config);
                        streams.Out << "Removed backup #" << id << ".\n";
                    });
}

int ForceCommand(const std::vector<std::string>& args, Streams streams) {
    return OnOneJob(args, streams, "Usage: varnholt-cli force ID\n",
                    [&](TDmConfig& config, std::int32_t id) {
                        ForceBackup(config);
                        streams.Out << "Backup #" << id << " runs at the next check.\n";
                    });
}

} // namespace varnholt::cli
