// How the main window ends: the close box asks whether to hide instead; the tray menu's Close
// and the end of the session do not. The shutdown stops the backup thread and saves the job
// file once, whichever way the program ends.

#include "ui_model/shutdown.h"
#include "ui_win32/main_window.h"
#include "ui_win32/message_boxes.h"
#include "ui_win32/tray_icon.h"

#include <cstdio>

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
    const std::string error = ui_model::ShutDownBackups(Thread, *Dm);
    if (error.empty())
        return;
    // Nobody may be there to answer a box.
    if (Unattended)
        std::fprintf(stderr, "varnholt: %s\n", error.c_str());
    else
        ShowErrorBox(Window, error);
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
