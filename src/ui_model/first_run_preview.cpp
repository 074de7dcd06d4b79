#include "ui_model/first_run_preview.h"

#include "platform/file_system.h"
#include "sync/run_plan.h"
#include "sync/sync_folders.h"

namespace varnholt::ui_model {

std::optional<FirstRunPreview> PreviewFirstRun(const std::string& source, const std::string& target,
                                               bool mirror) {
    if (!platform::FolderExists(target) || !HoldsEntries(target))
        return std::nullopt;
    FirstRunPreview preview;
    preview.Mirror = mirror;
    preview.Marker = ReadMarker(target);
    if (!platform::FolderExists(source))
        return preview;
    // An empty source is planned too: its mirror would delete the whole target, which is the
    // very thing to show.
    const std::uint8_t flags = (mirror ? SyncMirror : SyncCopy) | SyncAllowEmptySource;
    const RunPlan plan = PlanRun(source, target, flags, {});
    preview.Replaced = plan.Replaced;
    preview.Deleted = plan.Deleted;
    preview.FirstPaths = plan.FirstPaths;
    return preview;
}

namespace {

std::string Files(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

// "delete 3 files and replace 1 file", or the one of them there is.
std::string ChangesText(const FirstRunPreview& preview) {
    std::string text;
    if (preview.Deleted > 0)
        text = "delete " + Files(preview.Deleted);
    if (preview.Replaced > 0)
        text += (text.empty() ? "" : " and ") + std::string("replace ") + Files(preview.Replaced);
    return text;
}

} // namespace

std::string FirstRunQuestion(const FirstRunPreview& preview, const std::string& target) {
    const bool changes = preview.Replaced > 0 || (preview.Mirror && preview.Deleted > 0);
    if (!changes && !preview.Marker)
        return {};
    std::string question;
    if (preview.Marker)
        question = "The target folder " + target + " already holds the backup of " +
                   OwnerText(*preview.Marker) +
                   ". The runs of this job will be held until you let them go.\n\n";
    if (changes) {
        question += "The target folder " + target + " already holds files. The first " +
                    (preview.Mirror ? "mirror" : "copy") + " run would " + ChangesText(preview) +
                    " there:\n";
        for (const std::string& path : preview.FirstPaths)
            question += "    " + path + "\n";
        question += "\n";
    }
    return question + "Add the backup anyway?";
}

} // namespace varnholt::ui_model
