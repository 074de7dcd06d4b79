// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A notice of the window (window_texts.h) told through the desktop's notification service,
// from the program by its name and installed icon. Where the desktop has no such service (on
// Windows always) the view shows its tray icon's balloon instead.

#include "platform/desktop_notification.h"
#include "ui_model/window_texts.h"

namespace varnholt::ui_model {

platform::DesktopNotification DesktopNotificationOf(const Notice& notice);

// True when the desktop's service took it; false when the view must show it itself.
bool NotifyOnDesktop(const Notice& notice);

} // namespace varnholt::ui_model
