// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/window_actions.h"

namespace varnholt::ui_model {

bool AsksBeforeClose(CloseRequest request, bool shutdownDone) {
    // Only the close box asks. The tray menu's Close and an end of session never ask, and nothing
    // asks once the shutdown has run.
    return request == CloseRequest::CloseBox && !shutdownDone;
}

CloseOutcome AfterCloseQuestion(Answer answer) {
    return answer == Answer::No ? CloseOutcome::Close : CloseOutcome::Hide;
}

TrayClick TrayClickAction(bool visible, bool minimized, bool autostartPresent) {
    // Hides only a window that is up, not minimised and not from an autostart start. Every other
    // case shows it.
    return visible && !minimized && !autostartPresent ? TrayClick::Hide : TrayClick::Show;
}

bool AsksBeforeRemove(int jobCount) {
    return jobCount > 0;
}

} // namespace varnholt::ui_model
