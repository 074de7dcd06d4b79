#pragma once

// The add-job dialog, decided without a toolkit: its texts, when its notes show, and what
// "Add backup" makes of the three boxes before the job is added (job_actions adds it).

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr std::string_view AddDialogCaption = "Add new path to backup";
inline constexpr std::string_view SourceFolderLabel = "Source folder (PC)";
inline constexpr std::string_view TargetFolderLabel = "Target folder (NAS)";
inline constexpr std::string_view IntervalLabel = "Backup interval";
inline constexpr std::string_view DaysLabel = "days";
inline constexpr std::string_view StartIntervalText = "7";
inline constexpr std::string_view MirrorText = "Mirror";
inline constexpr std::string_view CopyText = "Copy (don't delete on target)";
inline constexpr std::string_view MirrorNote =
    "Note: Target path will be always updated with source folder. All others data in target "
    "folder will be deleted.";
inline constexpr std::string_view BeCarefulText = "Be careful !!!";
inline constexpr std::string_view CancelText = "Cancel";
inline constexpr std::string_view AddText = "Add backup";
inline constexpr std::string_view ChooseSourceTitle = "Choose source folder";
inline constexpr std::string_view ChooseTargetTitle = "Choose target folder";
inline constexpr std::string_view SourceNotFullError = "Source path must be a full path";
inline constexpr std::string_view TargetNotFullError = "Target path must be a full path";

// The notes under the boxes warn of what a mirror deletes: they show while "Mirror" is chosen.
inline bool ModeNotesShown(bool mirror) {
    return mirror;
}

struct NewJobInput {
    std::string Source;
    std::string Target;
    std::string Interval;
};

struct NewJobCheck {
    // The folder texts as typed (empty when only blanks were typed), as the boxes show them
    // afterwards, added or not.
    std::string Source;
    std::string Target;
    std::int32_t Interval = 0;
    // Why the job cannot be added; empty when it can.
    std::string Error;
};

// Checks the folders as typed (no blank at either end that names no folder, neither inside the
// other, long enough, full paths) and reads the interval.
NewJobCheck CheckNewJob(const NewJobInput& input);

} // namespace varnholt::ui_model
