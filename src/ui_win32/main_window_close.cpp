// How the main window ends: the close box asks whether to hide instead; the tray menu's Close
// and the end of the session do not. The shutdown stops the backup thread and saves the job
// file once, whichever way the program ends.

#include "ui_win32/main_window.h"
#include "ui_win32/message_boxes.h"
#include "ui_win32/tray_icon.h"

#include <cstdio>
#include <exception>

namespace varnholt::ui_win32 {

void MainWindow::CloseFor(ui_model::CloseRequest request) {
    if (ui_model::AsksBeforeClose(request, ShutdownDone) &&
        ui_model::AfterCloseQuestion(AskYesClose(Window, ui_model::MinimizeQuestion)) ==
            ui_model::CloseOutcome::Hide) {
        Hide();
        return;
    }
    Unattended = request == ui_model::CloseRequest::EndOfSession;
    Shutdown();
    ::DestroyWindow(Window);
}

void MainWindow::Hide() {
    // Without an icon in the notification area nothing would bring a hidden window back.
    ::ShowWindow(Window, Tray && Tray->Shown() ? SW_HIDE : SW_MINIMIZE);
}

void MainWindow::Shutdown() {
    if (ShutdownDone)
        return;
    ShutdownDone = true;
    StopBackupThread();
    // A job cut short stays "R" in the file, so that the next start begins at it.
    if (!Unattended) {
        ReportErrors(Window, [this] { Dm->SaveBackupsOnShutdown(); });
        return;
    }
    // Nobody may be there to answer a box.
    try {
        Dm->SaveBackupsOnShutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "varnholt: %s\n", error.what());
    }
}

void MainWindow::Destroyed() {
    ::KillTimer(Window, 1);
    if (Tray)
        Tray->Remove();
    Dm->KbmBackups.SetViewsChanged(nullptr);
    Window = nullptr;
    ::PostQuitMessage(0);
}

} // namespace varnholt::ui_win32
