// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the main window decides when the user acts, without a toolkit: whether the close box
// and the removal ask first and what the close's answer does, and the tray icon's show and
// hide. Their texts are in window_texts.h.

namespace varnholt::ui_model {

// Why the window is asked to close.
enum class CloseRequest {
    CloseBox,     // the close box, Alt+F4, the window menu's Close: asks first
    MenuClose,    // the tray menu's Close: no question
    EndOfSession, // a log-off, a shutdown, a signal: nobody may be there to answer
};

// Whether the close asks "Do you want to minimize?" first; never once the shutdown has run.
bool AsksBeforeClose(CloseRequest request, bool shutdownDone);

// How a question box was answered: by its first button, by its second, or by neither (Escape,
// or the box's own close button).
enum class Answer {
    Yes,
    No,
    Dismissed,
};

enum class CloseOutcome {
    Hide,  // the window goes to the notification area; the backups go on
    Close, // the shutdown runs and the program ends
};
// Only the explicit Close ends the program. Yes keeps it running, and so does a question put
// away with Escape or the box's close button: a key pressed in passing must not stop the
// backups.
CloseOutcome AfterCloseQuestion(Answer answer);

enum class TrayClick { Hide, Show };
// The tray icon's click and its menu's "Show main window": hides a window that is up, brings up
// a hidden or minimised one, and one that a start with "/autostart" left hidden.
TrayClick TrayClickAction(bool visible, bool minimized, bool autostartPresent);

// Removing asks only when there is a job to remove.
bool AsksBeforeRemove(int jobCount);

} // namespace varnholt::ui_model
