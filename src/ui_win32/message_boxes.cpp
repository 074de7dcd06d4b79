// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/message_boxes.h"

#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"

#include <exception>

namespace varnholt::ui_win32 {
namespace {

int ShowBox(HWND owner, std::string_view text, UINT style) {
    return ::MessageBoxW(owner, Wide(text).c_str(), Wide(ui_model::MessageBoxTitle).c_str(), style);
}

// The close question is a Yes, No and Cancel box made over as it becomes active, through a
// hook on this thread that lives as long as the box: No reads "Close", and Cancel is hidden,
// Yes and Close moving up into the places of the last two. Only a box with Cancel answers
// Escape and its close button, and it answers them apart from No.
HHOOK RelabelHook = nullptr;

RECT PlaceInBox(HWND box, HWND button) {
    RECT place{};
    ::GetWindowRect(button, &place);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void MakeYesCloseBox(HWND box) {
    HWND yes = ::GetDlgItem(box, IDYES);
    HWND no = ::GetDlgItem(box, IDNO);
    HWND cancel = ::GetDlgItem(box, IDCANCEL);
    ::SetWindowTextW(no, Wide(ui_model::CloseButtonText).c_str());
    if (yes == nullptr || cancel == nullptr)
        return;
    const int shift = PlaceInBox(box, cancel).left - PlaceInBox(box, no).left;
    for (HWND button : {yes, no}) {
        const RECT place = PlaceInBox(box, button);
        ::SetWindowPos(button, nullptr, place.left + shift, place.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(cancel, SW_HIDE);
}

LRESULT CALLBACK RelabelNoButton(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        MakeYesCloseBox(reinterpret_cast<HWND>(wParam));
        ::UnhookWindowsHookEx(RelabelHook);
        RelabelHook = nullptr;
        return 0;
    }
    return ::CallNextHookEx(RelabelHook, code, wParam, lParam);
}

} // namespace

void ShowErrorBox(HWND owner, std::string_view text) {
    ShowBox(owner, text, MB_OK | MB_ICONERROR);
}

void ShowWarningBox(HWND owner, std::string_view text) {
    ShowBox(owner, text, MB_OK | MB_ICONWARNING);
}

void ShowInformationBox(HWND owner, std::string_view text) {
    ShowBox(owner, text, MB_OK | MB_ICONINFORMATION);
}

ui_model::Answer AskYesClose(HWND owner, std::string_view text) {
    RelabelHook = ::SetWindowsHookExW(WH_CBT, RelabelNoButton, nullptr, ::GetCurrentThreadId());
    const int answer = ShowBox(owner, text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (RelabelHook != nullptr) {
        ::UnhookWindowsHookEx(RelabelHook);
        RelabelHook = nullptr;
    }
    switch (answer) {
    case IDYES:
        return ui_model::Answer::Yes;
    case IDNO:
        return ui_model::Answer::No;
    default:
        return ui_model::Answer::Dismissed;
    }
}

bool AskYesNo(HWND owner, std::string_view text) {
    return ShowBox(owner, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

bool AskOkCancel(HWND owner, std::string_view text) {
    return ShowBox(owner, text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1) == IDOK;
}

bool ReportErrors(HWND owner, const std::function<void()>& step) {
    // No exception may cross the system's calls into a window procedure: each stops here.
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(owner, error.what());
    }
    return false;
}

} // namespace varnholt::ui_win32
