// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the desktop notification: Windows has no service of its own for a program
// without a tray icon, and the icon's balloon belongs to the window that owns the icon.

#include "platform/desktop_notification.h"

namespace varnholt::platform {

std::error_code ShowDesktopNotification(const DesktopNotification&) {
    return std::make_error_code(std::errc::not_supported);
}

} // namespace varnholt::platform
