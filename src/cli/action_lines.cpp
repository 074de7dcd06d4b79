#include "cli/action_lines.h"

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
    if (path == platform::StripSeparator(targetFolder))
        return ".";
    const PathString below = platform::PathBelow(targetFolder, path);
    return platform::PathToText(below.empty() ? path : below);
}

} // namespace

std::string ActionLine(const SyncAction& action, const PathString& targetFolder) {
    std::string line =
        std::string(KindWords(action.Kind)) + " " + BelowTarget(action.Path, targetFolder);
    if (action.Kind == ActionKind::DeleteFolder)
        line += EntriesText(action.Files + action.Folders);
    return line;
}

SyncOptions PrintedSteps(ActionTally& tally, ProgressDisplay& display, const PathString& target,
                         bool dry) {
    return {[&tally, &display, target](const SyncAction& action) {
                tally.Add(action);
                display.Say(ActionLine(action, target));
            },
            dry};
}

void StopWalkOnInterrupt(void*) {
    SyncProgress.SyncAbort.store(true);
}

std::string DryRunSummary(const ActionTally& tally, const ProgressCounters& walked) {
    return "dry run: folders " + std::to_string(walked.FolderCount) + ", files " +
           std::to_string(walked.FileCount) + "; would copy " + std::to_string(tally.CopiedFiles) +
           " files, " + FormatBytes(tally.CopiedBytes) + " (" + std::to_string(tally.CopiedBytes) +
           " bytes), create " + std::to_string(tally.CreatedFolders) + " folders, delete " +
           std::to_string(tally.DeletedFiles) + " files and " +
           std::to_string(tally.DeletedFolders) + " folders, change " +
           std::to_string(tally.OtherChanges) + " other entries; nothing was changed";
}

} // namespace varnholt::cli
