// What the main window shows of the backups twice a second: the status text, the status bar's
// counters and current path, and the tray icon's image and tooltip.

#include "sync/sync_progress.h"
#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"
#include "ui_win32/main_window.h"
#include "ui_win32/tray_icon.h"

namespace varnholt::ui_win32 {
namespace {

void ShowPart(HWND statusBar, int part, const std::string& text) {
    const std::wstring wide = Wide(text);
    std::wstring shown(
        static_cast<std::size_t>(LOWORD(::SendMessageW(statusBar, SB_GETTEXTLENGTHW, part, 0))) + 1,
        L'\0');
    ::SendMessageW(statusBar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(shown.data()));
    if (wide != shown.c_str())
        ::SendMessageW(statusBar, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(wide.c_str()));
}

} // namespace

void MainWindow::Tick() {
    ++Ticks;
    ShowTrayState();
    const std::wstring status = Wide(
        ui_model::StatusText(SyncProgress.StatusText.Get(), SyncProgress.Paused, LastOutcomes));
    ShowText(StatusText, status);
    StatusTip->Show(status);
    const ProgressCounters counters = ReadCounters();
    ShowPart(StatusBar, 0, ui_model::FolderCountsText(counters));
    ShowPart(StatusBar, 1, ui_model::CopiedText(counters));
    ShowPart(StatusBar, 2, SyncProgress.CurrentPath.Get());
}

// The tray icon blinks while a backup runs and shows the failure mark after a failed run
// until that job runs again; its tooltip says which.
void MainWindow::ShowTrayState() {
    const ui_model::TrayState state =
        ui_model::TrayStateOf(SyncProgress.BackupRunning, Ticks, SyncProgress.StatusText.Get(),
                              ReadCounters().FileCount, LastOutcomes);
    Tray->Show(state.Image, state.ToolTip);
}

} // namespace varnholt::ui_win32
