// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/start_up.h"

#include "platform/text_values.h"

namespace varnholt::ui_model {

bool IsHelpSwitch(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

bool IsAutostartSwitch(std::string_view argument) {
    // Case is ignored, so "/AutoStart" and "--AUTOSTART" both count.
    return platform::SameWordIgnoringCase(argument, "/autostart") ||
           platform::SameWordIgnoringCase(argument, "--autostart");
}

// The switch may be at any position; an empty list gives false.
bool HasAutostartSwitch(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (IsAutostartSwitch(argument))
            return true;
    return false;
}

// Only a lock that was taken without an error makes this start the first. A lock reported taken
// together with an error still hands over.
StartRole StartRoleOf(bool lockTaken, bool lockError) {
    return lockTaken && !lockError ? StartRole::First : StartRole::HandOver;
}

// Without a running window there is nothing to bring forward, so this start ends without showing
// anything.
HandOverStep HandOverStepOf(bool runningWindowFound) {
    return runningWindowFound ? HandOverStep::BringForward : HandOverStep::EndSilently;
}

} // namespace varnholt::ui_model
