// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The icon in the notification area: its three images (two that blink, the failed one), its
// tooltip, its balloons, and its mouse messages sent to the window as CallbackMessage.

#include "ui_win32/icons.h"

#include <array>
#include <string>
#include <string_view>

namespace varnholt::ui_win32 {

class TrayIcon {
public:
    // The message the icon sends its window: LOWORD(lParam) is the mouse message.
    static constexpr UINT CallbackMessage = WM_APP + 10;

    explicit TrayIcon(HWND window);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Adds the icon; again after the taskbar was made anew (TaskbarCreatedMessage). False
    // while there is no taskbar to take it: a program started with the logon, or the first
    // program of a new profile, may come before the taskbar, whose TaskbarCreated does not
    // always follow (wine sends none). The window then tries again (RetryMilliseconds).
    bool Add();
    static constexpr UINT RetryMilliseconds = 1000;
    void Remove();
    void Show(int image, std::string_view toolTip);
    // A warning balloon.
    void Notify(std::string_view title, std::string_view text);
    int Image() const { return CurrentImage; }
    // False where the desktop has no notification area.
    bool Shown() const { return Added; }

    // Broadcast when the taskbar starts (again, after Explorer ended).
    static UINT TaskbarCreatedMessage();

private:
    NOTIFYICONDATAW Data(UINT flags) const;

    HWND Window;
    std::array<OwnedIcon, 3> Images;
    int CurrentImage = 0;
    std::string ToolTip;
    bool Added = false;
};

} // namespace varnholt::ui_win32
