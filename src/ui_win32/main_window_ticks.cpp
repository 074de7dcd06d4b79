// What the main window shows of the backups twice a second: the status text, the status bar's
// counters and current path, and the tray icon's image and tooltip.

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

void MainWindow::ShowProgress(const ui_model::ProgressTexts& texts) {
    const std::wstring status = Wide(texts.Status);
    ShowText(StatusText, status);
    StatusTip->Show(status);
    ShowPart(StatusBar, 0, texts.FolderCounts);
    ShowPart(StatusBar, 1, texts.Copied);
    ShowPart(StatusBar, 2, texts.CurrentPath);
}

void MainWindow::ShowTray(const ui_model::TrayState& state) {
    Tray->Show(state.Image, state.ToolTip);
}

} // namespace varnholt::ui_win32
