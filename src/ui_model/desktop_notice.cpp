// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/desktop_notice.h"

#include "util/version.h"

namespace varnholt::ui_model {

platform::DesktopNotification DesktopNotificationOf(const Notice& notice) {
    return {std::string(ProductName), AppId, notice.Title, notice.Text};
}

bool NotifyOnDesktop(const Notice& notice) {
    // The platform call's result is negated, so a result that tests false counts as the service
    // having taken the notice.
    return !platform::ShowDesktopNotification(DesktopNotificationOf(notice));
}

} // namespace varnholt::ui_model
