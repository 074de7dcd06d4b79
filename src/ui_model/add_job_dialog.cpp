#include "ui_model/add_job_dialog.h"

#include "jobstore/job_actions.h"
#include "ui_model/window_texts.h"

#include <filesystem>

namespace varnholt::ui_model {
namespace {

// Folders are kept as full paths: a relative one would name another folder for every working
// folder the program happens to start in.
bool IsFullPath(const std::string& folder) {
    return std::filesystem::path(folder).is_absolute();
}

} // namespace

NewJobCheck CheckNewJob(const NewJobInput& input) {
    NewJobCheck check;
    check.Source = FolderTextAsTyped(input.Source);
    check.Target = FolderTextAsTyped(input.Target);
    check.Error = CheckNewJobFolders(check.Source, check.Target);
    if (check.Error.empty() && !IsFullPath(check.Source))
        check.Error = SourceNotFullError;
    if (check.Error.empty() && !IsFullPath(check.Target))
        check.Error = TargetNotFullError;
    check.Interval = ParseIntervalText(input.Interval);
    return check;
}

} // namespace varnholt::ui_model
