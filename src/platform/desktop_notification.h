// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A notification shown by the desktop's own notification service, where it has one: on Linux
// and the other free desktops the service org.freedesktop.Notifications on the user's session
// bus. Windows has none apart from a tray icon's balloon, which belongs to the window that owns
// the icon: there the call says so and the caller shows the balloon itself.

#include <string>
#include <system_error>

namespace varnholt::platform {

struct DesktopNotification {
    std::string AppName;  // the program as the service names it
    std::string IconName; // an icon of the desktop's icon theme
    std::string Summary;  // one line
    std::string Body;
    int TimeoutMilliseconds = -1; // -1: as long as the service keeps a notification
};

// Hands the notification to the service and waits for its answer. Fails with
// std::errc::not_supported when there is no service (no session bus, or nothing on it that
// shows notifications), with another error when the service could not be asked or refused;
// either way nothing was shown. Runs no other program: a bus that could only be reached by
// starting one counts as none.
std::error_code ShowDesktopNotification(const DesktopNotification& notification);

} // namespace varnholt::platform
