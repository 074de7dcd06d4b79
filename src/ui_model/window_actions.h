#pragma once

// What the main window decides when the user acts, without a toolkit: the window's texts and
// questions, the close box's question and what its answer does, the tray icon's show and hide,
// and the notices of failures.

#include "ui_model/job_outcomes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr std::string_view MainWindowTitle = "Varnholt by Zan";
inline constexpr std::string_view TrayToolTip = "Varnholt";
// The title of the program's message boxes.
inline constexpr std::string_view MessageBoxTitle = "Varnholt";
// The status text before the first tick.
inline constexpr std::string_view StartStatusText = "...";
inline constexpr std::string_view StatusHeading = "Status";
inline constexpr std::string_view PriorityCaption = "Priority";
inline constexpr std::string_view BackupsHeading = "Backups";
inline constexpr std::string_view AddLinkText = "Add new backup path...";
inline constexpr std::string_view RemoveLinkText = "Remove backup path";
inline constexpr std::string_view AboutLinkText = "About";

inline constexpr std::string_view MinimizeQuestion =
    "Do you want to minimize? Otherwise will be closed.";
inline constexpr std::string_view RemoveQuestion = "Do you want to delete backup?";
inline constexpr std::string_view DeleteRecordQuestion = "Delete record?";

// Why the window is asked to close.
enum class CloseRequest {
    CloseBox,     // the close box, Alt+F4, the window menu's Close: asks first
    MenuClose,    // the tray menu's Close: no question
    EndOfSession, // a log-off, a shutdown, a signal: nobody may be there to answer
};

// Whether the close asks "Do you want to minimize?" first; never once the shutdown has run.
bool AsksBeforeClose(CloseRequest request, bool shutdownDone);

enum class CloseOutcome {
    Hide,  // the window goes to the notification area; the backups go on
    Close, // the shutdown runs and the program ends
};
// Only Yes keeps the program running; Close, or the box closed any other way, lets it end.
CloseOutcome AfterCloseQuestion(bool answeredYes);

enum class TrayClick { Hide, Show };
// The tray icon's click and its menu's "Show main window": hides a window that is up, brings up
// a hidden or minimised one, and one that a start with "/autostart" left hidden.
TrayClick TrayClickAction(bool visible, bool minimized, bool autostartPresent);

// The job menu could not open a job's folder in the file manager.
std::string CannotOpenFolderText(std::string_view folder);

// Removing asks only when there is a job to remove.
bool AsksBeforeRemove(int jobCount);

struct Notice {
    std::string Title;
    std::string Text;
};
// The balloon of a failed run: "Backup #4 failed" and why.
Notice RunFailedNotice(std::int32_t id, const JobOutcome& outcome);
// The balloon of a pass that could not go through the jobs at all.
Notice PassFailedNotice(std::string_view message);

} // namespace varnholt::ui_model
