// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window opens and what it keeps of itself in window.ini: its place and size
// from the last end of the program, fitted to the monitors there are now.

#include "ui_model/window_settings.h"
#include "ui_win32/dpi.h"
#include "ui_win32/main_window.h"

#include <vector>

namespace varnholt::ui_win32 {
namespace {

ui_model::ScreenRect ToScreenRect(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info))
        reinterpret_cast<std::vector<RECT>*>(areas)->push_back(info.rcWork);
    return TRUE;
}

// The monitors' work areas (less the taskbar), in screen coordinates.
std::vector<RECT> WorkAreas() {
    std::vector<RECT> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

// The frame the window's style draws around its client area.
ui_model::FrameMargins FrameOf(HWND window) {
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {-frame.left, -frame.top, frame.right, frame.bottom};
}

std::string SettingsPathOf(const ui_model::MainWindowModel& model) {
    return ui_model::WindowSettingsPath(model.Config().GetCSVPath());
}

} // namespace

bool MainWindow::PlaceOnScreen() {
    Settings = ui_model::ReadWindowSettings(SettingsPathOf(*Model));
    const std::vector<RECT> areas = WorkAreas();
    std::vector<ui_model::ScreenRect> screens;
    std::size_t opening = 0;
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    ::GetMonitorInfoW(::MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &primary);
    for (const RECT& area : areas) {
        if (::EqualRect(&area, &primary.rcWork))
            opening = screens.size();
        screens.push_back(ToScreenRect(area));
    }
    const ui_model::FrameMargins frame = FrameOf(Window);
    const ui_model::WindowPlace place = ui_model::PlaceWindow(
        Settings.Place, Scaled(827, Dpi), Scaled(486, Dpi), frame, screens, opening);
    ::SetWindowPos(Window, nullptr, place.Left, place.Top, frame.Left + place.Width + frame.Right,
                   frame.Top + place.Height + frame.Bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    return place.Maximized;
}

void MainWindow::ShuttingDown() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(Window, &placement))
        return;
    // The normal place is kept in the coordinates of the work area of its monitor: in screen
    // coordinates it lies as far from the monitor's corner as the work area's corner does.
    RECT normal = placement.rcNormalPosition;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromRect(&normal, MONITOR_DEFAULTTOPRIMARY), &monitor))
        ::OffsetRect(&normal, monitor.rcWork.left - monitor.rcMonitor.left,
                     monitor.rcWork.top - monitor.rcMonitor.top);
    const ui_model::FrameMargins frame = FrameOf(Window);
    const bool maximized =
        placement.showCmd == SW_SHOWMAXIMIZED ||
        (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
    Settings.Place = ui_model::WindowPlace{
        normal.left, normal.top, normal.right - normal.left - frame.Left - frame.Right,
        normal.bottom - normal.top - frame.Top - frame.Bottom, maximized};
    // Like the job list's looks, a place that cannot be kept is not worth a box at the end.
    (void)ui_model::WriteWindowSettings(SettingsPathOf(*Model), Settings);
}

} // namespace varnholt::ui_win32
