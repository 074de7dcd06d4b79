// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/desktop_program.h"

#include "jobstore/instance_lock.h"
#include "platform/single_instance.h"
#include "ui_model/start_up.h"
#include "ui_win32/controls.h"
#include "ui_win32/hand_over.h"

#include <objbase.h>
#include <shellapi.h>

namespace varnholt::ui_win32 {
namespace {

int RunFirstInstance(const StartOptions& options) {
    // The folder picker is a COM object of this thread.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    int status = 1;
    {
        MainWindow window;
        if (window.Create(options)) {
            MSG message;
            while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
                // Tab, Shift+Tab and the arrows move between the window's controls.
                if (window.Handle() != nullptr && ::IsDialogMessageW(window.Handle(), &message))
                    continue;
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            status = static_cast<int>(message.wParam);
        }
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return status;
}

} // namespace

int RunDesktopProgram(const StartOptions& options) {
    platform::SingleInstanceLock lock;
    bool held = false;
    const std::error_code error = TakeInstanceLock(lock, held);
    if (ui_model::StartRoleOf(held, static_cast<bool>(error)) == ui_model::StartRole::HandOver) {
        // No window, no job file, no thread, no logon start: only the request.
        HandOverToRunningInstance();
        return 0;
    }
    // Held while the window lives: a later start hands over to this one.
    return RunFirstInstance(options);
}

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(Utf8(arguments[i]));
    ::LocalFree(arguments);
    return result;
}

} // namespace varnholt::ui_win32
