#include "ui_win32/message_boxes.h"

#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"

#include <exception>

namespace varnholt::ui_win32 {
namespace {

int ShowBox(HWND owner, std::string_view text, UINT style) {
    return ::MessageBoxW(owner, Wide(text).c_str(), Wide(ui_model::MessageBoxTitle).c_str(), style);
}

// The question box's No button reads "Close": the box is relabelled as it becomes active,
// through a hook on this thread that lives as long as the box.
HHOOK RelabelHook = nullptr;

LRESULT CALLBACK RelabelNoButton(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        ::SetDlgItemTextW(reinterpret_cast<HWND>(wParam), IDNO,
                          Wide(ui_model::CloseButtonText).c_str());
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

bool AskYesClose(HWND owner, std::string_view text) {
    RelabelHook = ::SetWindowsHookExW(WH_CBT, RelabelNoButton, nullptr, ::GetCurrentThreadId());
    const int answer = ShowBox(owner, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1);
    if (RelabelHook != nullptr) {
        ::UnhookWindowsHookEx(RelabelHook);
        RelabelHook = nullptr;
    }
    return answer == IDYES;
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
