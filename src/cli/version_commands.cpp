// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on a backup's versions: versions (the runs the target's store keeps, or the
// versions of one path) and restore (the backup as it was at a moment, into a folder).

#include "cli/version_commands.h"

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/deletion_check.h"
#include "cli/display_width.h"
#include "cli/job_store_access.h"
#include "cli/progress_display.h"
#include "platform/path_text.h"
#include "sync/folder_overlap.h"
#include "sync/restore.h"
#include "sync/sync_progress.h"
#include "sync/version_listing.h"
#include "sync/version_store.h"

#include <cstdio>
#include <ostream>

namespace varnholt::cli {
namespace {

const char* const VersionsUsage = "Usage: varnholt-cli versions ID [PATH]\n";
const char* const RestoreUsage =
    "Usage: varnholt-cli restore ID (--at TIME | --run STAMP) [--path PATH] [--to DIR]\n"
    "       [--dry-run] [--yes]\n";

// Prints the message and then the command's usage text to Err; the exit status tells a usage
// error.
int Usage(Streams streams, const std::string& message, const char* usage) {
    PrintError(streams, message);
    streams.Err << usage;
    return ExitUsage;
}

// Two digits or more, with leading zeros.
std::string Digits(int value, int width) {
    char text[16];
    // The width comes from the argument through "%0*": Digits(7, 2) gives "07" and Digits(2026, 4)
    // gives "2026". A value wider than the width is not cut.
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string DateText(const platform::CalendarTime& time) {
    // For example, "2026-12-13".
    return Digits(time.Year, 4) + "-" + Digits(time.Month, 2) + "-" + Digits(time.Day, 2);
}

// The time of day with the separator between its fields.
std::string ClockText(const platform::CalendarTime& time, const char* separator) {
    // With "-" the result is "18-46-00", fit for a folder name; with ":" it is "18:46:00".
    return Digits(time.Hour, 2) + separator + Digits(time.Minute, 2) + separator +
           Digits(time.Second, 2);
}

// Reads the digits of text[at, at + count) into value; false when they are not all digits.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    // The range is checked before any character is read. For example, "2026-1" fails for the month
    // at 5 with count 2, since 7 is past its size of 6.
    if (at + count > text.size())
        return false;
    // On a non-digit, `value` keeps the digits read so far; callers drop it when the result is
    // false.
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The folders of the job, as its row holds them.
struct JobFolders {
    PathString Source;
    PathString Target;
};

std::optional<JobFolders> ReadJobFolders(Streams streams, std::int32_t id) {
    TDmConfig config;
    // A job that cannot be loaded or found gives nothing; both commands then exit with ExitFailed.
    if (!LoadJobs(streams, config, LoadFor::Reading) || !LocateJob(streams, config, id))
        return std::nullopt;
    return JobFolders{config.KbmBackups.FieldByName("Source").AsString(),
                      config.KbmBackups.FieldByName("Target").AsString()};
}

// The runs of the job's store; none, with the error told, where it has none.
std::vector<RunSummary> RunsOrError(Streams streams, std::int32_t id, const PathString& target) {
    // Both commands treat an empty list as a failure once the error above has been printed.
    std::vector<RunSummary> runs = ListRuns(target);
    if (runs.empty())
        PrintError(streams, "backup #" + std::to_string(id) + " keeps no versions in " +
                                platform::PathToText(target) +
                                ": no run has kept one yet (or the job keeps none, "
                                "--keep-days 0)");
    return runs;
}

// A path below the backup as typed, '/' or the platform's separator between its names.
PathString BelowBackup(std::string text) {
    // A typed '/' becomes the platform's separator, so "docs/a.txt" works wherever the separator
    // is some other character.
    for (char& c : text)
        if (c == '/')
            c = platform::PathSeparator;
    PathString path(text.begin(), text.end());
    // Leading separators are stripped, so the path is read below the backup: "/docs/" becomes
    // "docs".
    while (!path.empty() && platform::IsSeparator(path.front()))
        path.erase(path.begin());
    return platform::WithoutTrailingSeparators(path);
}

std::string KindText(VersionEvent kind) {
    // Every kind other than Replaced shows as "deleted".
    return kind == VersionEvent::Replaced ? "replaced" : "deleted";
}

int ListRunsOf(Streams streams, std::int32_t id, const std::vector<RunSummary>& runs) {
    // The first row is the header; ColumnsText lines up all the rows under it.
    std::vector<std::vector<std::string>> rows{
        {"Run", "Local time", "Replaced", "Deleted", "Added"}};
    for (const RunSummary& run : runs)
        rows.push_back({run.Stamp, LocalTimeText(run.Time), std::to_string(run.Replaced),
                        std::to_string(run.Deleted), std::to_string(run.Added)});
    streams.Out << "Runs of backup #" << id << " that its version store keeps, oldest first:\n"
                << ColumnsText(rows);
    return ExitOk;
}

int ListVersionsOf(Streams streams, const PathString& target, const std::string& typed) {
    const PathString path = BelowBackup(typed);
    const std::vector<KeptVersion> versions = ListVersions(target, path);
    // A path with no kept versions is reported on Out and is not a failure.
    if (versions.empty()) {
        streams.Out << "No versions of " << typed << " are kept.\n";
        return ExitOk;
    }
    std::vector<std::vector<std::string>> rows{{"Run", "Kind", "Size", "Modified"}};
    for (const KeptVersion& version : versions)
        rows.push_back({version.Stamp, KindText(version.Kind), FormatBytes(version.Size),
                        LocalTimeText(version.Modified)});
    streams.Out << "Versions of " << typed << " kept, oldest first:\n" << ColumnsText(rows);
    return ExitOk;
}

// What a restore was asked for.
struct RestoreRequest {
    std::int32_t Id = 0;
    // ReadRestoreRequest leaves exactly one of At and Run set: Run is empty when --at was given.
    std::optional<RestoreTime> At;
    std::string Run;
    RestoreOptions Options;
    std::string To;
    bool Yes = false;
};

std::string ReadRestoreRequest(const Arguments& parsed, RestoreRequest& request) {
    if (!parsed.Error.empty())
        return parsed.Error;
    if (parsed.Words.size() != 1)
        return "give one job ID";
    // Tells a missing option apart from one given with an empty value.
    const auto option = [&](const char* name) {
        auto found = parsed.Options.find(name);
        return found == parsed.Options.end() ? std::optional<std::string>()
                                             : std::optional<std::string>(found->second);
    };
    const std::optional<std::string> at = option("--at");
    const std::optional<std::string> run = option("--run");
    // Equal answers mean both were given or neither.
    if (at.has_value() == run.has_value())
        return "give either --at TIME or --run STAMP";
    if (at) {
        request.At = ParseRestoreTime(*at);
        if (!request.At)
            return "'" + *at +
                   "' is no time: write it as 2026-12-13T18:46:00 (local time), or a date alone "
                   "for the end of that day";
    }
    request.Run = run.value_or(std::string());
    // No --path leaves Under empty.
    request.Options.Under = BelowBackup(option("--path").value_or(std::string()));
    request.Options.DryRun = parsed.Options.contains("--dry-run");
    request.To = option("--to").value_or(std::string());
    request.Yes = parsed.Options.contains("--yes");
    return {};
}

// The moment to go back to, and its name for the folder made when no --to is given; nothing,
// with the error told, for a run that is not kept or a time before the oldest run.
std::optional<std::pair<platform::UtcTime, std::string>>
MomentToRestore(Streams streams, const RestoreRequest& request,
                const std::vector<RunSummary>& runs) {
    // With --run, the stamp must match a kept run exactly, and the folder is named "before-"
    // followed by the stamp.
    if (!request.At) {
        for (const RunSummary& run : runs)
            if (run.Stamp == request.Run)
                return std::pair(run.Time, "before-" + run.Stamp);
        PrintError(streams, "no run '" + request.Run + "' is kept; 'varnholt-cli versions " +
                                std::to_string(request.Id) + "' lists the runs");
        return std::nullopt;
    }
    const platform::UtcTime moment = MomentOf(*request.At);
    // The callers have already checked that `runs` is not empty, and its first entry is the oldest
    // run, as the listing's "oldest first" has it.
    if (moment < runs.front().Time) {
        PrintError(streams, "that time lies before the oldest run kept (" +
                                LocalTimeText(runs.front().Time) +
                                "): the backup's state then is no longer known");
        return std::nullopt;
    }
    const platform::CalendarTime& local = request.At->Local;
    // A whole day names the folder by its date alone, while a full time gives for example
    // "2026-12-13T18-46-00".
    return std::pair(moment, request.At->WholeDay ? DateText(local)
                                                  : DateText(local) + "T" + ClockText(local, "-"));
}

// Restoring into the source: the user agrees (--yes, or a yes at the terminal), and the files
// it replaces move into a folder of their own there. False when the restore must not go.
bool PrepareRestoreIntoSource(Streams streams, const PathString& destination, bool yes,
                              RestoreOptions& options) {
    // KeepAside is set before any check, so a dry run carries the same folder name. For example,
    // "varnholt-replaced-2026-12-13T18-46-00" inside the destination.
    options.KeepAside = platform::JoinPath(
        destination, "varnholt-replaced-" + DateText(platform::LocalOfUtc(UtcNow())) + "T" +
                         ClockText(platform::LocalOfUtc(UtcNow()), "-"));
    // A dry run changes nothing, and --yes agrees in advance.
    if (options.DryRun || yes)
        return true;
    // With no terminal to ask, the restore is refused rather than left waiting for input.
    if (!streams.Interactive || streams.In == nullptr) {
        PrintError(streams, "restoring into the job's source folder needs --yes");
        return false;
    }
    streams.Out << "Restore into the source folder " << platform::PathToText(destination)
                << "? Nothing there is deleted; the files it replaces are moved to "
                << platform::PathToText(options.KeepAside) << ". [y/N] " << std::flush;
    std::string answer;
    // Input that ends before an answer counts as no.
    return std::getline(*streams.In, answer) && SaysYes(answer);
}

void ReportRestore(Streams streams, const RestoreOutcome& outcome, const RestoreOptions& options,
                   const PathString& destination) {
    std::int64_t folders = 0;
    for (const RestoreStep& step : outcome.Steps) {
        // Folders are counted here and files are the remaining steps. In a dry run each step is
        // also listed.
        folders += step.IsFolder ? 1 : 0;
        if (options.DryRun)
            streams.Out << (step.IsFolder ? "folder " : "file ") << platform::PathToText(step.Path)
                        << '\n';
    }
    const auto files = static_cast<std::int64_t>(outcome.Steps.size()) - folders;
    streams.Out << (options.DryRun ? "Would restore " : "Restored ") << files << " files and "
                << folders << " folders into " << platform::PathToText(destination) << ".\n";
    // The kept-aside folder is named only when the restore moved files into it.
    if (!outcome.KeptAside.empty())
        streams.Out << outcome.KeptAside.size() << " files that the restore replaced are in "
                    << platform::PathToText(options.KeepAside) << ".\n";
}

} // namespace

std::optional<RestoreTime> ParseRestoreTime(std::string_view text) {
    RestoreTime time;
    platform::CalendarTime& local = time.Local;
    // The date part is fixed at characters 0 to 9 as "YYYY-MM-DD". The earlier ReadDigits calls
    // make each substr position lie inside the text.
    if (!ReadDigits(text, 0, 4, local.Year) || text.substr(4, 1) != "-" ||
        !ReadDigits(text, 5, 2, local.Month) || text.substr(7, 1) != "-" ||
        !ReadDigits(text, 8, 2, local.Day))
        return std::nullopt;
    // A date alone stands for the end of that day, 23:59:59.
    if (text.size() == 10) {
        time.WholeDay = true;
        local.Hour = 23;
        local.Minute = 59;
        local.Second = 59;
    } else if ((text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
               !ReadDigits(text, 11, 2, local.Hour) || text.substr(13, 1) != ":" ||
               !ReadDigits(text, 14, 2, local.Minute)) {
        // After the date comes 'T', 't' or a space, then "HH:MM".
        return std::nullopt;
    } else if (text.size() != 16 &&
               (text.size() != 19 || text[16] != ':' || !ReadDigits(text, 17, 2, local.Second))) {
        // After the minutes the text must end there (16 characters) or go on as ":SS" and end (19
        // characters).
        return std::nullopt;
    }
    double checked = 0;
    // The encoded value serves only as a check that the fields form a real date and time; it is
    // then dropped.
    if (!platform::EncodeDateTime(local, checked))
        return std::nullopt;
    return time;
}

platform::UtcTime MomentOf(const RestoreTime& time) {
    platform::UtcTime moment = platform::UtcOfLocal(time.Local);
    if (time.WholeDay)
        ++moment.Seconds; // the first moment after 23:59:59
    return moment;
}

std::string LocalTimeText(const platform::UtcTime& time) {
    const platform::CalendarTime local = platform::LocalOfUtc(time);
    // For example, "2026-12-13 18:46:00" in local time.
    return DateText(local) + " " + ClockText(local, ":");
}

int VersionsCommand(const std::vector<std::string>& args, Streams streams) {
    // versions takes no options, only the ID and an optional path.
    Arguments parsed = ParseArguments(args, {});
    if (parsed.Help) {
        streams.Out << VersionsUsage;
        return ExitOk;
    }
    if (!parsed.Error.empty())
        return Usage(streams, parsed.Error, VersionsUsage);
    if (parsed.Words.empty() || parsed.Words.size() > 2)
        return Usage(streams, "give one job ID, and a path below the backup or none",
                     VersionsUsage);
    std::int32_t id = 0;
    // A bad ID ends the command with ExitUsage, without the usage text.
    if (!ParseJobId(streams, parsed.Words[0], id))
        return ExitUsage;
    const std::optional<JobFolders> job = ReadJobFolders(streams, id);
    if (!job)
        return ExitFailed;
    const std::vector<RunSummary> runs = RunsOrError(streams, id, job->Target);
    if (runs.empty())
        return ExitFailed;
    // One word lists the runs; a second word asks for the versions of that path.
    if (parsed.Words.size() == 1)
        return ListRunsOf(streams, id, runs);
    return ListVersionsOf(streams, job->Target, parsed.Words[1]);
}

int RestoreCommand(const std::vector<std::string>& args, Streams streams) {
    Arguments parsed =
        ParseArguments(args, {"--at", "--run", "--path", "--to"}, {"--dry-run", "--yes"});
    if (parsed.Help) {
        streams.Out << RestoreUsage;
        return ExitOk;
    }
    RestoreRequest request;
    if (std::string error = ReadRestoreRequest(parsed, request); !error.empty())
        return Usage(streams, error, RestoreUsage);
    // Words[0] exists, since ReadRestoreRequest accepts exactly one word.
    if (!ParseJobId(streams, parsed.Words[0], request.Id))
        return ExitUsage;
    const std::optional<JobFolders> job = ReadJobFolders(streams, request.Id);
    if (!job)
        return ExitFailed;
    const std::vector<RunSummary> runs = RunsOrError(streams, request.Id, job->Target);
    if (runs.empty())
        return ExitFailed;
    const auto moment = MomentToRestore(streams, request, runs);
    if (!moment)
        return ExitFailed;
    // Beside the target, never in it: a restore never writes into the backup.
    const PathString destination =
        request.To.empty()
            ? platform::WithoutTrailingSeparators(job->Target) + "-restored-" + moment->second
            : PathString(AbsoluteFolder(request.To));
    // Only a destination inside the job's source needs the extra consent and the kept-aside
    // folder; elsewhere PrepareRestoreIntoSource is not called.
    if (RealFolderWithin(destination, job->Source) &&
        !PrepareRestoreIntoSource(streams, destination, request.Yes, request.Options))
        return ExitFailed;
    // The run log is cleared first, so what it holds after RestoreState, printed on failure, is
    // this restore's alone.
    ClearProgress();
    const RestoreOutcome outcome =
        RestoreState(job->Target, moment->first, destination, request.Options);
    for (const std::string& failure : outcome.Failures)
        PrintError(streams, failure);
    if (!outcome.Failures.empty()) {
        // The run log follows the failures on Err, naming what was met along the way.
        streams.Err << RunLogText(SyncProgress.RunLog.Get());
        return ExitFailed;
    }
    // An empty result under --path means the backup held nothing there at that moment. Without
    // --path, an empty result is reported as 0 files and 0 folders.
    if (outcome.Steps.empty() && !request.Options.Under.empty()) {
        PrintError(streams, "the backup held nothing at " +
                                platform::PathToText(request.Options.Under) + " then");
        return ExitFailed;
    }
    ReportRestore(streams, outcome, request.Options, destination);
    return ExitOk;
}

} // namespace varnholt::cli
