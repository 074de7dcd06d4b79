// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/dpi.h"

namespace varnholt::ui_win32 {
namespace {

// Windows 10 (1607) and later; on earlier systems the system's DPI is every window's.
using DpiForWindow = UINT(WINAPI*)(HWND);
// The function is looked up by name at run time, so the program still starts where user32 lacks
// it. The result is null then. The cast goes through a plain function pointer to reach the real
// signature.
DpiForWindow FindDpiForWindow() {
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    FARPROC found = user != nullptr ? ::GetProcAddress(user, "GetDpiForWindow") : nullptr;
    return reinterpret_cast<DpiForWindow>(reinterpret_cast<void (*)()>(found));
}

UINT SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    // This is the screen's horizontal dots per inch, or 96 when the call gives nothing usable.
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

UINT DpiOf(HWND window) {
    // The lookup happens once per process, on the first call; a null window or a zero answer falls
    // back to the system's value.
    static const DpiForWindow dpiForWindow = FindDpiForWindow();
    if (dpiForWindow != nullptr && window != nullptr)
        if (UINT dpi = dpiForWindow(window); dpi > 0)
            return dpi;
    return SystemDpi();
}

void Place(HWND control, Box box, UINT dpi) {
    ::SetWindowPos(control, nullptr, Scaled(box.Left, dpi), Scaled(box.Top, dpi),
                   Scaled(box.Width, dpi), Scaled(box.Height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeClientArea(HWND window, int width, int height, HWND centre) {
    const UINT dpi = DpiOf(window);
    // AdjustWindowRectEx widens the scaled client rectangle by the frame and caption of the
    // window's own styles to give the outer size; FALSE means there is no menu bar.
    RECT frame{0, 0, Scaled(width, dpi), Scaled(height, dpi)};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    RECT area{};
    // A centre window that is hidden counts as none, and the work area of the window's monitor is
    // used instead.
    if (centre != nullptr && ::IsWindowVisible(centre)) {
        ::GetWindowRect(centre, &area);
    } else {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
        area = monitor.rcWork;
    }
    // For example, a 600-pixel-wide frame in an area from 0 to 1920 gets left = 0 + (1920 - 600) /
    // 2 = 660.
    const int left = area.left + (area.right - area.left - outerWidth) / 2;
    const int top = area.top + (area.bottom - area.top - outerHeight) / 2;
    ::SetWindowPos(window, nullptr, left, top, outerWidth, outerHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace varnholt::ui_win32
