// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/hand_over.h"

#include "ui_model/start_up.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {
namespace {

// A running instance answers at once; this only bounds the wait for one that hangs.
constexpr UINT AnswerMilliseconds = 5000;

void Ask(HWND window, UINT message, WPARAM wParam) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, AnswerMilliseconds,
                          &answer);
}

} // namespace

void HandOverToRunningInstance() {
    HWND running = ::FindWindowW(MainWindowClass, nullptr);
    const bool found = running != nullptr && ::IsWindow(running);
    if (ui_model::HandOverStepOf(found) == ui_model::HandOverStep::EndSilently)
        return;
    // Only the process in front may hand the front on: allowed before it is asked, the running
    // instance comes to the front instead of flashing in the taskbar.
    DWORD process = 0;
    ::GetWindowThreadProcessId(running, &process);
    ::AllowSetForegroundWindow(process);
    Ask(running, WM_SYSCOMMAND, SC_RESTORE);
    Ask(running, ::RegisterWindowMessageW(ShowWindowMessageName), 0);
    ::BringWindowToTop(running);
    ::SetForegroundWindow(running);
}

} // namespace varnholt::ui_win32
