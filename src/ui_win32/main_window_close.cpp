// SPDX-License-Identifier: GPL-3.0-or-later
// How the main window ends: the close box asks whether to hide instead; the tray menu's Close
// and the end of the session do not. The shutdown stops the backup thread and saves the job
// file once, whichever way the program ends.

#include "ui_win32/main_window.h"
#include "ui_win32/tray_icon.h"

namespace varnholt::ui_win32 {

void MainWindow::CloseFor(ui_model::CloseRequest request) {
    if (Model->Close(request) == ui_model::CloseOutcome::Hide) {
        Hide();
        return;
    }
    ::DestroyWindow(Window);
}

void MainWindow::Hide() {
    // Without an icon in the notification area nothing would bring a hidden window back.
    ::ShowWindow(Window, Tray && Tray->Shown() ? SW_HIDE : SW_MINIMIZE);
}

void MainWindow::Destroyed() {
    ::KillTimer(Window, TickTimer);
    ::KillTimer(Window, TrayRetryTimer);
    if (Tray)
        Tray->Remove();
    Window = nullptr;
    ::PostQuitMessage(0);
}

} // namespace varnholt::ui_win32
