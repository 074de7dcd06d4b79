// SPDX-License-Identifier: GPL-3.0-or-later
// The notification-area icon on Windows: its two blink images tell apart at a glance, it is
// added again when the taskbar is made anew, and its menu turns the logon start off and on.

#include "support/eventually.h"
#include "ui_model/menus.h"
#include "ui_model/tray_pixels.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/icons.h"
#include "ui_win32/running_program.h"
#include "ui_win32/tray_icon.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <vector>

namespace varnholt::test {
namespace {

using ui_win32::MenuCommandId;

// The colour pixels of an icon as the system keeps them.
std::vector<std::uint32_t> PixelsOf(HICON icon, int size) {
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return {};
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size));
    HDC screen = ::GetDC(nullptr);
    ::GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &format,
                DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return pixels;
}

TEST(TrayIcon, TheBlinkIconsDifferInMostOfTheirPixels) {
    for (int size : {16, ::GetSystemMetrics(SM_CXSMICON), 32}) {
        SCOPED_TRACE(size);
        ui_win32::OwnedIcon resting;
        ui_win32::OwnedIcon running;
        resting.Reset(ui_win32::MakeIcon(ui_model::TrayPicture(0), size));
        running.Reset(ui_win32::MakeIcon(ui_model::TrayPicture(1), size));
        const std::vector<std::uint32_t> one = PixelsOf(resting.Get(), size);
        const std::vector<std::uint32_t> other = PixelsOf(running.Get(), size);
        ASSERT_EQ(one.size(), static_cast<std::size_t>(size * size));
        ASSERT_EQ(other.size(), one.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < one.size(); ++i)
            differing += one[i] != other[i] ? 1 : 0;
        EXPECT_GE(differing, one.size() / 2);
    }
}

// Whether the taskbar holds the program's icon: only an icon it holds can be changed.
bool IconShown(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST(TrayIcon, TheIconIsAddedAgainWhenTheTaskbarIsMadeAnew) {
    Sandbox sandbox;
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Eventually([&] { return IconShown(window); }));
    // The taskbar ends and starts again, without the icons it held.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(IconShown(window));
    ::PostMessageW(window, ui_win32::TrayIcon::TaskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(Eventually([&] { return IconShown(window); }));
    ::PostMessageW(window, WM_COMMAND, MenuCommandId(ui_model::MenuCommand::Close), 0);
    EXPECT_EQ(program.Wait(), 0);
}

// Unchecked, "Start with my logon" removes the entry, which the next start leaves away;
// checked again, it writes it.
TEST(TrayIcon, TheLogonStartItemTurnsTheEntryOffAcrossAStartAndOnAgain) {
    Sandbox sandbox;
    const UINT toggle = static_cast<UINT>(MenuCommandId(ui_model::MenuCommand::LogonStart));
    const UINT close = static_cast<UINT>(MenuCommandId(ui_model::MenuCommand::Close));
    {
        RunningProgram program(sandbox);
        HWND window = program.Window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(Eventually([&] { return !sandbox.RunValue().empty(); }));
        ::PostMessageW(window, WM_COMMAND, toggle, 0);
        ASSERT_TRUE(Eventually([&] { return sandbox.RunValue().empty(); }));
        ::PostMessageW(window, WM_COMMAND, close, 0);
        ASSERT_EQ(program.Wait(), 0);
    }
    RunningProgram program(sandbox);
    HWND window = program.Window();
    ASSERT_NE(window, nullptr);
    // The window is made after the start's logon step: by now the entry would be back.
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(window) != FALSE; }));
    EXPECT_TRUE(sandbox.RunValue().empty());
    ::PostMessageW(window, WM_COMMAND, toggle, 0);
    EXPECT_TRUE(Eventually([&] { return !sandbox.RunValue().empty(); }));
    ::PostMessageW(window, WM_COMMAND, close, 0);
    EXPECT_EQ(program.Wait(), 0);
}

} // namespace
} // namespace varnholt::test
