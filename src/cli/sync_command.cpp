// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt-cli sync: one run of the engine over two folders given on the command line.

#include "cli/action_lines.h"
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/deletion_check.h"
#include "cli/exclude_options.h"
#include "cli/progress_display.h"
#include "cli/run_log_output.h"
#include "platform/path_text.h"
#include "platform/terminal.h"
#include "sync/copies_in_flight.h"
#include "sync/folder_overlap.h"
#include "sync/run_log.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <ostream>

namespace varnholt::cli {
namespace {

using platform::AddSeparator;
using platform::PathToText;

const char* const SyncUsage = "Usage: varnholt-cli sync [--mode mirror|copy] "
                              "[--allow-empty-source] [-n|--dry-run] [--yes] [-v|--verbose]\n"
                              "       [-q|--quiet] [--json] [--transfers N]\n"
                              "       [--exclude PATTERN]... [--exclude-from FILE]... "
                              "[--delete-excluded] SOURCE TARGET\n";
const char* const AllowEmptySource = "--allow-empty-source";
const char* const DryRunSwitch = "--dry-run";
const char* const YesSwitch = "--yes";
const char* const VerboseSwitch = "--verbose";
const char* const QuietSwitch = "--quiet";
const char* const JsonSwitch = "--json";
const char* const TransfersOption = "--transfers";

int Usage(Streams streams, const std::string& message) {
    PrintError(streams, message);
    streams.Err << SyncUsage;
    return ExitUsage;
}

// What the command line asks of the run.
struct SyncRequest {
    PathString Source;
    PathString Target;
    std::uint8_t Flags = SyncMirror;
    std::int32_t Transfers = 0; // as the target's kind has it
    bool DryRun = false;
    bool Confirmed = false;
    bool Verbose = false;
    ExcludeRules Excludes;
    std::vector<std::string> Warnings; // lines of --exclude-from files passed over
};

// The request of the parsed command line; what is wrong with it, or "".
std::string ReadRequest(const Arguments& parsed, SyncRequest& request) {
    if (!parsed.Error.empty())
        return parsed.Error;
    bool mirror = true;
    if (std::string error = ReadModeOption(parsed, mirror); !error.empty())
        return error;
    if (std::string error =
            ReadCountOption(parsed, TransfersOption, MaxTransfers, "", request.Transfers);
        !error.empty())
        return error;
    request.Flags = mirror ? SyncMirror : SyncCopy;
    if (parsed.Options.contains(AllowEmptySource))
        request.Flags |= SyncAllowEmptySource;
    const std::vector<std::string>& folders = parsed.Words;
    if (folders.size() != 2)
        return "sync needs a source folder and a target folder";
    if (folders[0].empty() || folders[1].empty())
        return "a folder name is empty";
    request.Source = AddSeparator(AbsoluteFolder(folders[0]));
    request.Target = AddSeparator(AbsoluteFolder(folders[1]));
    request.DryRun = parsed.Options.contains(DryRunSwitch);
    request.Confirmed = parsed.Options.contains(YesSwitch);
    request.Verbose = parsed.Options.contains(VerboseSwitch);
    if (request.Verbose && parsed.Options.contains(QuietSwitch))
        return "--verbose and --quiet ask for opposite things; give one of them";
    return ReadRunExcludes(parsed, request.Excludes, request.Warnings);
}

// Why the folders cannot be synced at all, or "".
std::string FoldersRefusal(const SyncRequest& request) {
    if (!platform::FolderExists(request.Source))
        return "source folder not found or not a folder: " + PathToText(request.Source);
    const PathString target = platform::StripSeparator(request.Target);
    if (!platform::FolderExists(target) && platform::EntryExists(target))
        return "target is a file, not a folder: " + PathToText(request.Target);
    if (std::string overlap = FolderOverlap(request.Source, request.Target); !overlap.empty())
        return overlap;
    if (std::string empty = EmptySourceRefusal(request.Source, request.Target, request.Flags);
        !empty.empty())
        return empty + "\n(" + AllowEmptySource + " mirrors it all the same)";
    return {};
}

// Someone at a terminal is asked before a mirror deletes much; --yes, a script and the
// scheduled runs never are. What the dry run before the question found goes into `planned`.
bool DeletionsAgreed(const SyncRequest& request, Streams streams, ActionTally& planned) {
    if (request.DryRun || (request.Flags & SyncMirror) == 0 || !streams.Interactive ||
        request.Confirmed)
        return true;
    return ConfirmDeletions(request.Source, request.Target, request.Flags, streams, planned,
                            &request.Excludes);
}

// Runs the engine with the progress shown, then prints the summary and the run log. True when
// the run succeeded; `stopped` when the user stopped it.
bool RunSync(const SyncRequest& request, Streams streams, const ActionTally& planned,
             bool& stopped) {
    ClearProgress();
    platform::InterruptWatch interrupt(StopWalkOnInterrupt, nullptr);
    ProgressDisplay display(streams);
    display.Plan(planned.CopiedBytes);
    ActionTally tally;
    // The steps are printed in a dry run, and in a run where asked to.
    SyncOptions options =
        PrintedSteps(tally, display, request.Target, request.DryRun, streams.Json);
    if (!request.DryRun && !request.Verbose)
        options.Observer = nullptr;
    options.Transfers = request.Transfers;
    options.Excludes = &request.Excludes;
    // What is left out is named only where asked.
    if (request.Verbose)
        options.ExcludedObserver = [&display, &request](const PathString& path) {
            display.Say(ExcludedLine(path, request.Source));
        };
    bool ok = SyncFolders(request.Source, request.Target, request.Flags, options);
    display.Stop();
    interrupt.Stop();

    stopped = SyncProgress.SyncAbort.load();
    const ActionTally* dry = request.DryRun ? &tally : nullptr;
    if (streams.Json)
        streams.Out << SummaryJson(ReadCounters(), dry, ok && !stopped, display.Elapsed().count());
    else if (!streams.Quiet)
        streams.Out << (dry ? DryRunSummary(tally, ReadCounters())
                            : SummaryText(ReadCounters(), display.Elapsed()))
                    << '\n';
    // A run that printed its steps has named each deletion already.
    PrintRunLog(streams, SyncProgress.RunLog.Get(), !request.DryRun && request.Verbose);
    return ok;
}

// The exit status of a finished run, with the message of one that was stopped or failed.
int RunOutcome(const SyncRequest& request, bool ok, bool stopped, Streams streams) {
    const bool dry = request.DryRun;
    if (stopped) {
        PrintError(streams, dry ? "stopped by the user; nothing was changed"
                                : "stopped by the user; the target holds what was copied so far");
        return ExitInterrupted;
    }
    if (ok)
        return ExitOk;
    if (dry)
        PrintError(streams, "the run would fail; the lines above name each entry and why");
    else if (!platform::FolderExists(request.Target))
        PrintError(streams, "target folder cannot be created: " + PathToText(request.Target));
    else
        PrintError(streams, "the run failed; the lines above name each entry and why");
    return ExitFailed;
}

} // namespace

int SyncCommand(const std::vector<std::string>& args, Streams streams) {
    Arguments parsed = ParseArguments(args, {"--mode", TransfersOption},
                                      {AllowEmptySource, DryRunSwitch, YesSwitch, VerboseSwitch,
                                       QuietSwitch, JsonSwitch, DeleteExcludedSwitch},
                                      {ExcludeOption, ExcludeFromOption});
    if (parsed.Help) {
        streams.Out << SyncUsage;
        return ExitOk;
    }
    SyncRequest request;
    if (std::string error = ReadRequest(parsed, request); !error.empty())
        return Usage(streams, error);
    for (const std::string& warning : request.Warnings)
        PrintWarning(streams, warning);
    if (std::string refusal = FoldersRefusal(request); !refusal.empty()) {
        PrintError(streams, refusal);
        return ExitFailed;
    }
    streams.Quiet = parsed.Options.contains(QuietSwitch);
    streams.Json = parsed.Options.contains(JsonSwitch);
    ActionTally planned;
    if (!DeletionsAgreed(request, streams, planned)) {
        PrintError(streams, "nothing was changed");
        return ExitFailed;
    }
    bool stopped = false;
    bool ok = RunSync(request, streams, planned, stopped);
    return RunOutcome(request, ok, stopped, streams);
}

} // namespace varnholt::cli
