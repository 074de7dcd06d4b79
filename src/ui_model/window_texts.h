// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text the desktop program shows, in one place for both views: the main window, its
// status texts, menus, questions and notices, the add-job dialog, the about box and the start's
// --help text. The files that decide when a text shows refer to these; a view keeps no text of
// its own. Texts made of parts are composed here as well, so that each reads as one sentence.
//
// The grid's column titles are not here: each is also the job file's column name, so they live
// with the job table's fields (jobstore/job_table.cpp) and cannot drift from the file. The job
// store's own error texts, shown in boxes as they come, live with the job store.

#include "jobstore/last_outcome.h"
#include "platform/local_time.h"
#include "sync/sync_progress.h"
#include "ui_model/job_outcomes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

// ---- The main window

inline constexpr std::string_view MainWindowTitle = "Varnholt by Zan";
// The status text before the first tick.
inline constexpr std::string_view StartStatusText = "...";
inline constexpr std::string_view StatusHeading = "Status";
inline constexpr std::string_view PriorityCaption = "Priority";
inline constexpr std::string_view BackupsHeading = "Backups";
inline constexpr std::string_view AddLinkText = "Add new backup path...";
inline constexpr std::string_view RemoveLinkText = "Remove backup path";
inline constexpr std::string_view AboutLinkText = "About";

inline constexpr std::string_view PriorityToolTip =
    "Backup process priority\r\n1 - Top (faster, more CPU)\r\n5 - Lowest "
    "(default)\r\n6 - Idle\r\n\r\nChange with left, right mouse button click";

// The mark in the row header of the grid's current row.
inline constexpr std::string_view CurrentRowMark = "\u25B6";

// ---- The status text and the status bar, twice a second

// Said while the backups are paused: a line of its own under the status text, and in the tray
// icon's tooltip.
inline constexpr std::string_view PausedText = "Paused...";

// The backup thread's status, the paused line while the backups are paused, and the last
// failure until its job runs again.
std::string StatusText(std::string_view threadStatus, bool paused, const JobOutcomes& outcomes);

// A size as people read it: "512 B", then "1.5 KiB", "3.1 MiB", "2.0 GiB", "1.2 TiB" with one
// decimal. Every size the window shows is written so.
std::string ReadableSize(std::int64_t bytes);

// "folders: 12; files: 345" and "copied files: 6; 7.7 KiB".
std::string FolderCountsText(const ProgressCounters& counters);
std::string CopiedText(const ProgressCounters& counters);

// ---- A job's last run

// Said when a failed run left no line at all.
inline constexpr std::string_view NoReason = NoReasonText;

// "Backup #4 failed at 14:02: source folder not reachable: /mnt/nas/Photos"
std::string FailureText(std::int32_t id, const JobOutcome& outcome);
// FailureText of the last failure, empty when there is none.
std::string LastFailureText(const JobOutcomes& outcomes);
// A failed job's row: "Last run failed at DATE TIME: REASON", the date in the job file's formats.
std::string FailureToolTip(const JobOutcome& outcome, const platform::DateTimeFormats& formats);
// The log box's line of the last run: "13.12.2026 18:46:02 — 22,000 files checked, 12 copied
// (3.1 MiB), 0 deleted, OK", the date as the grid shows dates.
std::string RunSummaryText(const LastOutcome& outcome, const platform::DateTimeFormats& formats);
// The last-update cell of a job whose date was cleared so that it runs at the next check, with
// when its last run that went through ended: "waiting to run, last DATE TIME".
std::string WaitingToRunText(double lastSuccess, const platform::DateTimeFormats& formats);

// ---- A held job: its run found a mass change, or a target that is not its own, and changed
// nothing

// A held job's row: "Held, nothing was changed:" over the hold's own lines, then how to let
// the run go.
std::string HoldToolTip(std::string_view holdText);
// "1 backup held", "3 backups held": the tray's tooltip adds it.
std::string HeldCountText(int held);

// ---- The tray icon

inline constexpr std::string_view TrayToolTip = "Varnholt";
// "Backup #3 is running — 1,234 files"
std::string RunningText(std::string_view status, std::int64_t files);
// The tray's tooltip: what it says of the running backup or the last failure (else the
// program's name), then the pause while the backups are paused, then how many backups are held.
std::string TrayToolTipText(std::string_view state, bool paused, int heldJobs);

// ---- The menus ('&' before the access key's letter)

inline constexpr std::string_view ShowMainWindowItemText = "Show main window";
inline constexpr std::string_view PauseItemText = "&Pause";
inline constexpr std::string_view LogonStartItemText = "Start with my logon";
inline constexpr std::string_view AboutItemText = "About";
inline constexpr std::string_view CloseItemText = "&Close";
inline constexpr std::string_view RunNowItemText = "&Run now";
inline constexpr std::string_view RemoveItemText = "Re&move";
inline constexpr std::string_view OpenSourceItemText = "Open &source folder";
inline constexpr std::string_view OpenTargetItemText = "Open &target folder";
inline constexpr std::string_view CopyLogItemText = "&Copy log";
inline constexpr std::string_view RunAnywayItemText = "Run &anyway";
inline constexpr std::string_view RestoreItemText = "R&estore\u2026";
inline constexpr std::string_view OpenVersionsItemText = "Open &versions folder";
inline constexpr std::string_view ExclusionsItemText = "E&xclusions\u2026";

// ---- Message boxes

// The title of the program's message boxes.
inline constexpr std::string_view MessageBoxTitle = "Varnholt";
inline constexpr std::string_view MinimizeQuestion =
    "Do you want to minimize? Otherwise will be closed.";
// The close question's No button: No would read as "do not close".
inline constexpr std::string_view CloseButtonText = "&Close";
// The question, then what it does and does not remove.
inline constexpr std::string_view RemoveQuestion =
    "Do you want to delete backup?\n\nThis removes the job from the list; the backed-up files "
    "in its target folder stay where they are.";
inline constexpr std::string_view DeleteRecordQuestion = "Delete record?";

// The job menu could not open a job's folder: the desktop has no file manager, or it failed.
std::string CannotOpenFolderText(std::string_view folder);
// "Open versions folder" and "Restore..." on a target whose store holds nothing yet.
std::string NoVersionsYetText(std::string_view target);

// ---- Notices at the tray icon

struct Notice {
    std::string Title;
    std::string Text;
};
// The balloon of a failed run: "Backup #4 failed" and why.
Notice RunFailedNotice(std::int32_t id, const JobOutcome& outcome);
// The balloon of a pass that could not go through the jobs at all.
Notice PassFailedNotice(std::string_view message);
// The balloon of a held run: "Backup #4 held" and the hold's text.
Notice HeldNotice(std::int32_t id, std::string_view holdText);

// ---- The add-job dialog

inline constexpr std::string_view AddDialogCaption = "Add new path to backup";
inline constexpr std::string_view SourceFolderLabel = "Source folder (PC)";
inline constexpr std::string_view TargetFolderLabel = "Target folder (NAS)";
// The button beside each folder box that opens the folder picker (the Qt view shows a folder
// picture instead).
inline constexpr std::string_view BrowseButtonText = "...";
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
inline constexpr std::string_view KeepDaysLabel = "Keep versions";
inline constexpr std::string_view StartKeepDaysText = "30";
inline constexpr std::string_view KeepDaysError =
    "Keep versions must be a whole number of days, 0 or more";
// "Backup interval must be a whole number of days, not \"weekly\"".
std::string IntervalError(std::string_view typed);
// The warning of a folder that is not there now (jobstore's MissingTargetParentWarning) as a
// sentence, then whether to add the job all the same.
std::string MissingFolderQuestion(std::string_view warning);
inline constexpr std::string_view KeepNoVersionsQuestion =
    "Keep no versions? Replaced and deleted files will be gone for good.";

// Before the add dialog's check boxes of exclusion_defaults.h.
inline constexpr std::string_view LeaveOutLabel = "Leave out";

// ---- The exclusions dialog

inline constexpr std::string_view PatternsLabel =
    "Leave out what matches these patterns, one a line, as in a .gitignore file:";
inline constexpr std::string_view DeleteExcludedText =
    "A mirror run deletes from the backup what is left out";
inline constexpr std::string_view SaveButtonText = "Save";

// ---- The restore dialog

inline constexpr std::string_view RunsLabel = "Bring the backup back as it was before the run of";
inline constexpr std::string_view RestoreFolderLabel = "Restore into folder";
inline constexpr std::string_view ChooseRestoreFolderTitle = "Choose the folder to restore into";
inline constexpr std::string_view RestoreButtonText = "Restore";
inline constexpr std::string_view NoRestoreFolderError = "Choose a folder to restore into";
inline constexpr std::string_view RestoreFolderNotFullError =
    "The folder to restore into must be a full path";
// "Restore backup #4".
std::string RestoreCaption(std::int32_t id);
// A run in the list: "2026-12-14 10:05:03 \u2014 3 replaced, 1 deleted, 5 added", its time
// already in the job file's formats.
std::string RunChoiceText(std::string_view localTime, std::int64_t replaced, std::int64_t deleted,
                          std::int64_t added);
// "12 files restored into /home/me/Restored." and, after a blank line, the first ten
// failures and how many more there were.
std::string RestoredText(std::int64_t files, std::string_view destination,
                         const std::vector<std::string>& failures);

// ---- The about box (its links show the addresses of util/version.h)

inline constexpr std::string_view AboutCaption = "About Varnholt";
inline constexpr std::string_view ProductName = "Varnholt";
inline constexpr std::string_view TagLine =
    "Keeps backup copies of your folders on network storage.";
inline constexpr std::string_view GuideLinkText = "Online user guide";
// The button that closes the box, as Escape and the title bar's close button do.
inline constexpr std::string_view AboutOkText = "OK";

// "Release 1.2.3.4", from the version text of GetFileVersionString ("0" for none).
std::string ReleaseText(std::string_view version);

// ---- The start

// What `varnholt --help` prints; the program's manual page is made from it too.
extern const std::string_view UsageText;

} // namespace varnholt::ui_model
