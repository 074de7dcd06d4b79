// varnholt-cli sync: one run of the engine over two folders given on the command line.

#include "cli/action_lines.h"
#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/deletion_check.h"
#include "cli/progress_display.h"
#include "platform/path_text.h"
#include "platform/terminal.h"
#include "sync/copies_in_flight.h"
#include "sync/folder_overlap.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

#include <ostream>

namespace varnholt::cli {
namespace {

using platform::AddSeparator;
using platform::PathToText;

const char* const SyncUsage = "Usage: varnholt-cli sync [--mode mirror|copy] "
                              "[--allow-empty-source] [--dry-run] [--yes] [--verbose] "
                              "[--transfers N] SOURCE TARGET\n";
const char* const AllowEmptySource = "--allow-empty-source";
const char* const DryRunSwitch = "--dry-run";
const char* const YesSwitch = "--yes";
const char* const VerboseSwitch = "--verbose";
const char* const TransfersOption = "--transfers";

int Usage(Streams streams, const std::string& message) {
    PrintError(streams, message);
    streams.Err << SyncUsage;
    return ExitUsage;
}

} // namespace

int SyncCommand(const std::vector<std::string>& args, Streams streams) {
    Arguments parsed = ParseArguments(args, {"--mode", TransfersOption},
                                      {AllowEmptySource, DryRunSwitch, YesSwitch, VerboseSwitch});
    if (parsed.Help) {
        streams.Out << SyncUsage;
        return ExitOk;
    }
    if (!parsed.Error.empty())
        return Usage(streams, parsed.Error);
    std::uint8_t flags = SyncMirror;
    if (parsed.Options.contains("--mode")) {
        std::optional<bool> mirror = ParseMirrorMode(parsed.Options["--mode"]);
        if (!mirror)
            return Usage(streams,
                         "unknown mode '" + parsed.Options["--mode"] + "': use mirror or copy");
        flags = *mirror ? SyncMirror : SyncCopy;
    }
    int transfers = 0; // as the target's kind has it
    if (parsed.Options.contains(TransfersOption)) {
        std::optional<std::int32_t> count =
            platform::ParseWholeNumber(parsed.Options[TransfersOption], 1, MaxTransfers);
        if (!count)
            return Usage(streams, "--transfers takes a whole number from 1 to " +
                                      std::to_string(MaxTransfers) + ", not '" +
                                      parsed.Options[TransfersOption] + "'");
        transfers = *count;
    }
    if (parsed.Options.contains(AllowEmptySource))
        flags |= SyncAllowEmptySource;
    const std::vector<std::string>& folders = parsed.Words;
    if (folders.size() != 2)
        return Usage(streams, "sync needs a source folder and a target folder");
    if (folders[0].empty() || folders[1].empty())
        return Usage(streams, "a folder name is empty");

    PathString source = AddSeparator(AbsoluteFolder(folders[0]));
    PathString target = AddSeparator(AbsoluteFolder(folders[1]));
    if (!platform::FolderExists(source)) {
        PrintError(streams, "source folder not found or not a folder: " + PathToText(source));
        return ExitFailed;
    }
    if (std::string overlap = FolderOverlap(source, target); !overlap.empty()) {
        PrintError(streams, overlap);
        return ExitFailed;
    }
    if (std::string empty = EmptySourceRefusal(source, target, flags); !empty.empty()) {
        PrintError(streams, empty + "\n(" + AllowEmptySource + " mirrors it all the same)");
        return ExitFailed;
    }

    const bool dry = parsed.Options.contains(DryRunSwitch);
    // Someone at a terminal is asked before a mirror deletes much; --yes, a script and the
    // scheduled runs never are.
    if (!dry && (flags & SyncMirror) != 0 && streams.Interactive &&
        !parsed.Options.contains(YesSwitch) && !ConfirmDeletions(source, target, flags, streams)) {
        PrintError(streams, "nothing was changed");
        return ExitFailed;
    }

    ClearProgress();
    platform::InterruptWatch interrupt(StopWalkOnInterrupt, nullptr);
    ProgressDisplay display(streams);
    ActionTally tally;
    // The steps are printed in a dry run, and in a run where asked to.
    SyncOptions options = PrintedSteps(tally, display, target, dry);
    if (!dry && !parsed.Options.contains(VerboseSwitch))
        options.Observer = nullptr;
    options.Transfers = transfers;
    bool ok = SyncFolders(source, target, flags, options);
    display.Stop();
    interrupt.Stop();

    bool stopped = SyncProgress.SyncAbort.load();
    streams.Out << (dry ? DryRunSummary(tally, ReadCounters())
                        : SummaryText(ReadCounters(), display.Elapsed()))
                << '\n';
    streams.Out << RunLogText(SyncProgress.RunLog.Get()) << std::flush;
    if (stopped) {
        PrintError(streams, dry ? "stopped by the user; nothing was changed"
                                : "stopped by the user; the target holds what was copied so far");
        return ExitInterrupted;
    }
    if (!ok) {
        if (dry)
            PrintError(streams, "the run would fail; the lines above name each entry and why");
        else if (!platform::FolderExists(target))
            PrintError(streams, "target folder cannot be created: " + PathToText(target));
        else
            PrintError(streams, "the run failed; the lines above name each entry and why");
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace varnholt::cli
