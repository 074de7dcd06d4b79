// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/first_run_preview.h"

#include "platform/file_system.h"
#include "sync/run_plan.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"

namespace varnholt::ui_model {

// An absent or empty target gives nullopt before anything else is read, so the caller has nothing
// to ask.
std::optional<FirstRunPreview> PreviewFirstRun(const std::string& source, const std::string& target,
                                               bool mirror, bool plan,
                                               const ExcludeRules* excludes) {
    if (!platform::FolderExists(target) || !HoldsEntries(target))
        return std::nullopt;
    FirstRunPreview preview;
    preview.Mirror = mirror;
    preview.Marker = ReadMarker(target);
    // When plan is false or the source is missing, only Mirror and Marker are filled. Replaced and
    // Deleted stay 0 and FirstPaths stays empty, which FirstRunQuestion detects through Planned.
    preview.Planned = plan && platform::FolderExists(source);
    if (!preview.Planned)
        return preview;
    // An empty source is planned too: its mirror would delete the whole target, which is the
    // very thing to show.
    const std::uint8_t flags = (mirror ? SyncMirror : SyncCopy) | SyncAllowEmptySource;
    // The shared log and counters are saved before PlanRun and put back after it, so the dry run
    // leaves no trace in the progress the backups show.
    const std::string logBefore = SyncProgress.RunLog.Get();
    const ProgressCounters countsBefore = ReadCounters();
    SyncOptions options;
    options.Excludes = excludes;
    const RunPlan run = PlanRun(source, target, flags, options);
    SyncProgress.RunLog.Set(logBefore);
    RestoreCounters(countsBefore);
    preview.Replaced = run.Replaced;
    preview.Deleted = run.Deleted;
    preview.FirstPaths = run.FirstPaths;
    return preview;
}

namespace {

// Files(1) gives "1 file" and Files(0) gives "0 files".
std::string Files(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// "delete 3 files and replace 1 file", or the one of them there is.
std::string ChangesText(const FirstRunPreview& preview) {
    // With Deleted 3 and Replaced 1 this gives "delete 3 files and replace 1 file"; with only one
    // count above zero, that part alone.
    std::string text;
    if (preview.Deleted > 0)
        text = "delete " + Files(preview.Deleted);
    if (preview.Replaced > 0)
        text += (text.empty() ? "" : " and ") + std::string("replace ") + Files(preview.Replaced);
    return text;
}

} // namespace

std::string FirstRunQuestion(const FirstRunPreview& preview, const std::string& target) {
    // Deletions count as changes only for a mirror. For a copy, only replaced files make the
    // question necessary.
    const bool changes = preview.Replaced > 0 || (preview.Mirror && preview.Deleted > 0);
    // Without a plan the counts are unknown, so a target that holds entries is asked about in
    // general terms, unless a marker gives more to say.
    if (!preview.Planned && !preview.Marker)
        return "The target folder " + target +
               " already holds files. Its first run will be held, and show what it would "
               "replace or delete there, before it changes any of them.\n\nAdd the backup "
               "anyway?";
    if (!changes && !preview.Marker)
        return {};
    std::string question;
    // The marker's paragraph comes first, then the change list when there is one, and every
    // question ends with "Add the backup anyway?".
    if (preview.Marker)
        question = "The target folder " + target + " already holds the backup of " +
                   OwnerText(*preview.Marker) +
                   ". The runs of this job will be held until you let them go.\n\n";
    if (changes) {
        question += "The target folder " + target + " already holds files. The first " +
                    (preview.Mirror ? "mirror" : "copy") + " run would " + ChangesText(preview) +
                    " there:\n";
        // Each path that would go first gets its own line, indented four spaces.
        for (const std::string& path : preview.FirstPaths)
            question += "    " + path + "\n";
        question += "\n";
    }
    return question + "Add the backup anyway?";
}

} // namespace varnholt::ui_model
