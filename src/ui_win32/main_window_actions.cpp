// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does in the main window: the links, the grid's keys and menu, the priority
// panel, the tray icon and its menu.

#include "ui_model/menus.h"
#include "ui_win32/about_box.h"
#include "ui_win32/add_job_dialog.h"
#include "ui_win32/controls.h"
#include "ui_win32/exclusions_dialog.h"
#include "ui_win32/job_list.h"
#include "ui_win32/main_window.h"
#include "ui_win32/popup_menu.h"
#include "ui_win32/priority_panel.h"
#include "ui_win32/restore_dialog.h"
#include "ui_win32/tray_icon.h"

#include <shellapi.h>

namespace varnholt::ui_win32 {

void MainWindow::AddJob() {
    // Kept between uses; it opens with empty boxes every time.
    if (!AddDialog)
        AddDialog = std::make_unique<AddJobDialog>(Model->Config());
    AddDialog->Run(Window);
}

void MainWindow::ShowAbout() {
    AboutBox box;
    box.Run(Window);
}

void MainWindow::PriorityPressed(ui_model::PressedButton button) {
    // The model turns the pressed button into the new priority, and the panel shows that
    // priority's digit.
    Priority->ShowDigit(Model->PressPriority(button).Digit);
}

bool MainWindow::OpenFolder(const std::string& folder) {
    // ShellExecuteW returns an HINSTANCE that carries only a status number, so it is read as an
    // integer.
    const auto opened = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(Window, L"open", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // The shell's old convention: 32 and below are errors.
    return opened > 32;
}

void MainWindow::CopyLog() {
    // Does nothing when the clipboard cannot be opened. EmptyClipboard also makes this window the
    // clipboard's owner.
    const std::wstring log = TextOf(LogBox);
    if (!::OpenClipboard(Window))
        return;
    ::EmptyClipboard();
    // The size counts the terminating null: e.g. a 10-character log needs 11 wchar_t, which is 22
    // bytes.
    const std::size_t bytes = (log.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(log.c_str(), log.size() + 1, static_cast<wchar_t*>(::GlobalLock(memory)));
        ::GlobalUnlock(memory);
        // Once SetClipboardData succeeds the clipboard owns the memory; if it fails the memory is
        // still this code's to free.
        if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
            ::GlobalFree(memory);
    }
    ::CloseClipboard();
}

void MainWindow::TrayMessage(UINT mouseMessage) {
    // A left-button release counts as a click. A right-button release or the menu key opens the
    // tray menu at the cursor's current position.
    if (mouseMessage == WM_LBUTTONUP) {
        TrayClick();
    } else if (mouseMessage == WM_RBUTTONUP || mouseMessage == WM_CONTEXTMENU) {
        POINT at{};
        ::GetCursorPos(&at);
        ShowPopupMenu(Window, Model->TrayMenu(), at);
    }
}

void MainWindow::TrayClick() {
    const bool visible = ::IsWindowVisible(Window) != FALSE;
    const bool minimized = ::IsIconic(Window) != FALSE;
    // The model chooses hide or show from whether the window is visible and whether it is
    // minimized.
    if (Model->TrayClicked(visible, minimized) == ui_model::TrayClick::Hide)
        Hide();
    else
        ShowFromOtherInstance();
}

void MainWindow::ShowFromOtherInstance() {
    // The model is told first. A minimized window is restored, a hidden one shown, and both are
    // brought to the foreground.
    Model->WindowShown();
    ::ShowWindow(Window, ::IsIconic(Window) ? SW_RESTORE : SW_SHOW);
    ::SetForegroundWindow(Window);
}

void MainWindow::ShowJobMenu(POINT at) {
    // Without a selected row there is no job to act on, so no menu opens.
    if (Jobs->CurrentRow() < 0)
        return;
    ShowPopupMenu(Window, Model->JobMenu(), at);
}

void MainWindow::EditExclusions() {
    // The dialog runs only when the model has a subject for the current job. Views are refreshed
    // only after OK.
    if (std::optional<ui_model::ExclusionsSubject> subject = Model->ExclusionsSubjectOfCurrent()) {
        ExclusionsDialog dialog(std::move(*subject));
        // The grid's tooltips name the patterns.
        if (dialog.Run(Window) == IDOK)
            Model->RefreshViews();
    }
}

void MainWindow::Restore() {
    // Runs only when the model has a subject for the current job; the dialog's answer is not used.
    if (std::optional<ui_model::RestoreSubject> subject = Model->RestoreSubjectOfCurrent()) {
        RestoreDialog dialog(std::move(*subject));
        dialog.Run(Window);
    }
}

} // namespace varnholt::ui_win32
