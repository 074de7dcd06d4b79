// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window shows of the backups twice a second: the status text, the status bar's
// counters and current path, and the tray icon's image and tooltip.

#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/main_window.h"
#include "ui_win32/tray_icon.h"

namespace varnholt::ui_win32 {
namespace {

void ShowPart(HWND statusBar, int part, const std::wstring& wide) {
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
    if (FitStatusText(status))
        Layout();
    StatusTip->Show(status);
    ShowPart(StatusBar, 0, Wide(texts.FolderCounts));
    ShowPart(StatusBar, 1, Wide(texts.Copied));
    if (texts.CurrentPath != CurrentPath) {
        CurrentPath = texts.CurrentPath;
        ShowPath();
    }
}

void MainWindow::ShowPath() {
    constexpr int part = 2;
    RECT place{};
    ::SendMessageW(StatusBar, SB_GETRECT, part, reinterpret_cast<LPARAM>(&place));
    // The part's edges, the margins the bar leaves its text, and the size grip at its end.
    const int room = place.right - place.left - Scaled(8, Dpi) - ::GetSystemMetrics(SM_CXVSCROLL);
    ShowPart(StatusBar, part, ElidedText(StatusBar, CurrentPath, room));
    PathTip->Show(Wide(CurrentPath));
    PathTip->Cover(place);
}

void MainWindow::ShowTray(const ui_model::TrayState& state) {
    Tray->Show(state.Image, state.ToolTip);
}

} // namespace varnholt::ui_win32
