// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on a job's patterns: exclude and include.

#include "cli/exclude_commands.h"

#include "cli/arguments.h"
#include "cli/exclude_options.h"
#include "cli/job_store_access.h"
#include "jobstore/instance_lock.h"
#include "jobstore/job_table.h"

#include <ostream>
#include <vector>

namespace varnholt::cli {
namespace {

const char* const ExcludeUsage =
    "Usage: varnholt-cli exclude ID [PATTERN...] [--delete-excluded | --keep-excluded]\n";
const char* const IncludeUsage = "Usage: varnholt-cli include ID PATTERN...\n";
const char* const KeepExcludedSwitch = "--keep-excluded";

// Error message first, then the command's usage line, both on Err, with status 2.
int Usage(Streams streams, const std::string& message, const char* usage) {
    PrintError(streams, message);
    streams.Err << usage;
    return ExitUsage;
}

// The change the command line asks for; gives the exit status when the command must not go on.
std::optional<int> ReadChange(const std::vector<std::string>& args, Streams streams, bool adding,
                              std::int32_t& id, ExcludesChange& change) {
    const char* usage = adding ? ExcludeUsage : IncludeUsage;
    // Only exclude passes the two switches to ParseArguments; include passes none.
    Arguments parsed =
        ParseArguments(args, {},
                       adding ? std::vector<std::string>{DeleteExcludedSwitch, KeepExcludedSwitch}
                              : std::vector<std::string>{});
    if (parsed.Help) {
        streams.Out << usage;
        // An optional holding 0 is still set, so the caller returns it, and help ends the command
        // with status 0.
        return ExitOk;
    }
    if (!parsed.Error.empty())
        return Usage(streams, parsed.Error, usage);
    if (parsed.Words.empty())
        return Usage(streams, "give a job ID", usage);
    // A bad ID gives status 2 without the usage text.
    if (!ParseJobId(streams, parsed.Words[0], id))
        return ExitUsage;
    std::vector<std::string>& patterns = adding ? change.Add : change.Remove;
    // The words after the ID are the patterns; they go into Add for exclude and into Remove for
    // include.
    patterns.assign(parsed.Words.begin() + 1, parsed.Words.end());
    // exclude with no pattern is valid (it lists or only switches the setting); include needs at
    // least one.
    if (!adding && patterns.empty())
        return Usage(streams,
                     "give the patterns to take out, as varnholt-cli exclude ID lists them", usage);
    // Only added patterns are checked here. Removed ones are matched later against the listed ones
    // by ChangeJobExcludes, which reports the missing.
    if (std::string error = adding ? PatternsRefusal(patterns) : ""; !error.empty())
        return Usage(streams, error, usage);
    const bool deleting = parsed.Options.contains(DeleteExcludedSwitch);
    const bool keeping = parsed.Options.contains(KeepExcludedSwitch);
    if (deleting && keeping)
        return Usage(streams, "give --delete-excluded or --keep-excluded, not both", usage);
    // DeleteExcluded is assigned only when one switch was given: true for --delete-excluded, false
    // for --keep-excluded.
    if (deleting || keeping)
        change.DeleteExcluded = deleting;
    return std::nullopt;
}

// exclude and include: the job's patterns changed, or listed (exclude ID alone).
int ChangeExcludes(const std::vector<std::string>& args, Streams streams, bool adding) {
    std::int32_t id = 0;
    ExcludesChange change;
    if (std::optional<int> status = ReadChange(args, streams, adding, id, change))
        return *status;
    TDmConfig config;
    // True for "exclude ID" alone: nothing to add or remove and DeleteExcluded not set to true.
    // Listing then takes no file lock.
    const bool listing = change.Add.empty() && change.Remove.empty() && !change.DeleteExcluded;
    if (!LoadJobs(streams, config, LoadFor::Reading))
        return ExitFailed;
    try {
        auto unit = config.LockUnit();
        if (!LocateJob(streams, config, id))
            return ExitFailed;
        // The pattern file is read and written under the job file's lock, as the job file is:
        // another front end may change the same job's patterns meanwhile.
        platform::FileLock lock;
        // For listing, an empty error_code tests false and the block is skipped; otherwise it
        // holds Acquire's error.
        if (std::error_code error = listing ? std::error_code() : lock.Acquire(JobFileLockPath())) {
            PrintError(streams, "Cannot lock the job list: " + error.message());
            return ExitFailed;
        }
        std::vector<std::string> refusals;
        // Read only to show the stored patterns' refusals as warnings; the rules themselves are
        // not kept.
        ReadJobExcludes(config.GetCSVPath(), id, &refusals);
        for (const std::string& refusal : refusals)
            PrintWarning(streams, refusal);
        // A failed write throws JobStoreError, caught below. A false return means a pattern to
        // take out was not listed.
        if (!listing && !WriteJobExcludes(streams, config, id, change))
            return ExitFailed;
        // Printed after any change, so the output shows the list as it now stands.
        streams.Out << JobExcludesText(config, id);
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace

bool WriteJobExcludes(Streams streams, const TDmConfig& config, std::int32_t id,
                      const ExcludesChange& change) {
    std::vector<std::string> missing;
    // The error_code becomes a JobStoreError naming the job's pattern file; ChangeExcludes catches
    // it and returns ExitFailed.
    if (std::error_code error = ChangeJobExcludes(config.GetCSVPath(), id, change, &missing))
        throw JobStoreError("Cannot write the patterns of backup #" + std::to_string(id) + " to " +
                            JobExcludesPath(config.GetCSVPath(), id) + ": " + error.message());
    if (missing.empty())
        return true;
    // Only the first missing pattern is named, however many there are.
    PrintError(streams, "backup #" + std::to_string(id) + " lists no pattern '" + missing.front() +
                            "' (see varnholt-cli exclude " + std::to_string(id) +
                            "); nothing was changed");
    return false;
}

std::string JobExcludesText(const TDmConfig& config, std::int32_t id) {
    const std::string number = std::to_string(id);
    // These are the job's own listed patterns. The text below names the .varnholtignore files as
    // the only other source when none are listed.
    const std::vector<std::string> patterns = ListedPatterns(config.GetCSVPath(), id);
    std::string text = patterns.empty() ? "Backup #" + number +
                                              " leaves out only what .varnholtignore files in "
                                              "its source name.\n"
                                        : "Backup #" + number + " leaves out:\n";
    for (const std::string& pattern : patterns)
        text += "  " + pattern + "\n";
    // The delete setting is read afresh from the job's pattern file rather than taken from the
    // change.
    text += ReadJobExcludes(config.GetCSVPath(), id).DeleteExcluded
                ? "A mirror run deletes from the backup what is left out (--delete-excluded).\n"
                : "What is left out stays in the backup as it is.\n";
    return text;
}

int ExcludeCommand(const std::vector<std::string>& args, Streams streams) {
    // true selects adding: ExcludeUsage, the two switches, and the patterns go into change.Add.
    return ChangeExcludes(args, streams, true);
}

int IncludeCommand(const std::vector<std::string>& args, Streams streams) {
    // false selects taking out: IncludeUsage, no switches, and at least one pattern is required.
    return ChangeExcludes(args, streams, false);
}

} // namespace varnholt::cli
