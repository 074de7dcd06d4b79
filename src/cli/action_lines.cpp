// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/action_lines.h"

#include "cli/json_line.h"
#include "cli/progress_display.h"
#include "platform/path_text.h"
#include "sync/run_log.h"

namespace varnholt::cli {
namespace {

const char* KindWords(ActionKind kind) {
    switch (kind) {
    case ActionKind::CreateFolder:
        return "create folder";
    case ActionKind::Copy:
        return "copy";
    case ActionKind::Replace:
        return "replace";
    case ActionKind::Delete:
        return DeleteWords.data();
    case ActionKind::DeleteFolder:
        return DeleteFolderWords.data();
    case ActionKind::FolderMode:
        return "set mode";
    case ActionKind::Rename:
        return "rename";
    }
    return "change";
}

// The path below the target folder; "." for the folder itself.
std::string BelowTarget(const PathString& path, const PathString& targetFolder) {
    // The action on the target folder itself prints "." rather than an empty path.
    if (path == platform::StripSeparator(targetFolder))
        return ".";
    // PathBelow gives an empty path when `path` does not lie below the target folder; the whole
    // path is printed then.
    const PathString below = platform::PathBelow(targetFolder, path);
    return platform::PathToText(below.empty() ? path : below);
}

} // namespace

std::string ActionLine(const SyncAction& action, const PathString& targetFolder) {
    std::string line =
        std::string(KindWords(action.Kind)) + " " + BelowTarget(action.Path, targetFolder);
    // Only a folder deletion names a count: the files and folders removed with it, added together
    // for EntriesText.
    if (action.Kind == ActionKind::DeleteFolder)
        line += EntriesText(action.Files + action.Folders);
    return line;
}

// Carries the same words and path as ActionLine, so the text and --json outputs name a step alike;
// "entries" is a number here, not text.
std::string StepJson(const SyncAction& action, const PathString& targetFolder) {
    JsonLine line;
    line.Add("event", "step")
        .Add("action", KindWords(action.Kind))
        .Add("path", BelowTarget(action.Path, targetFolder));
    if (action.Kind == ActionKind::DeleteFolder)
        line.Add("entries", action.Files + action.Folders);
    return line.Text();
}

// The callback holds `tally` and `display` by reference, so both must outlive the run that calls
// it; `target` is copied in. The result is SyncOptions built from the callback, then `dry`.
SyncOptions PrintedSteps(ActionTally& tally, ProgressDisplay& display, const PathString& target,
                         bool dry, bool json) {
    return {[&tally, &display, target, json](const SyncAction& action) {
                tally.Add(action);
                if (json) {
                    std::string line = StepJson(action, target);
                    // StepJson's text ends with its line end, and Say ends the line itself;
                    // without this every step would be followed by an empty line.
                    line.pop_back();
                    display.Say(line);
                } else {
                    display.Say(ActionLine(action, target));
                }
            },
            dry};
}

// A null `planned` marks a real run, which reports what the walk did and its time; a dry run
// reports the tally's "would_" figures instead and no time. Both carry "ok" and the walked folder
// and file counts.
std::string SummaryJson(const ProgressCounters& walked, const ActionTally* planned, bool ok,
                        double seconds) {
    JsonLine line;
    line.Add("event", "summary");
    if (planned)
        line.Add("dry_run", true);
    line.Add("ok", ok).Add("folders", walked.FolderCount).Add("files", walked.FileCount);
    if (planned)
        return line.Add("would_copy_files", planned->CopiedFiles)
            .Add("would_copy_bytes", planned->CopiedBytes)
            .Add("would_create_folders", planned->CreatedFolders)
            .Add("would_delete_files", planned->DeletedFiles)
            .Add("would_delete_folders", planned->DeletedFolders)
            .Add("would_change_others", planned->OtherChanges)
            .Text();
    return line.Add("copied_files", walked.CopiedFiles)
        .Add("copied_bytes", walked.CopiedBytes)
        .Add("deleted_files", walked.DeletedFiles)
        .Add("deleted_folders", walked.DeletedFolders)
        .Add("milliseconds", static_cast<std::int64_t>(seconds * 1000))
        .Text();
}

// Runs as the interrupt handler; the argument is not used. Only the shared abort flag is set, and
// the walk stops when it next checks that flag.
void StopWalkOnInterrupt(void*) {
    SyncProgress.SyncAbort.store(true);
}

std::string DryRunSummary(const ActionTally& tally, const ProgressCounters& walked) {
    // The copied bytes appear twice, as FormatBytes writes them and as the exact count.
    return "dry run: folders " + std::to_string(walked.FolderCount) + ", files " +
           std::to_string(walked.FileCount) + "; would copy " + std::to_string(tally.CopiedFiles) +
           " files, " + FormatBytes(tally.CopiedBytes) + " (" + std::to_string(tally.CopiedBytes) +
           " bytes), create " + std::to_string(tally.CreatedFolders) + " folders, delete " +
           std::to_string(tally.DeletedFiles) + " files and " +
           std::to_string(tally.DeletedFolders) + " folders, change " +
           std::to_string(tally.OtherChanges) + " other entries; nothing was changed";
}

} // namespace varnholt::cli
