// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a start of the desktop program begins, decided without a toolkit: one instance per user
// runs the backups; a later start hands the user over to it and ends; "/autostart" (at logon)
// starts with the window hidden.

#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

// "-h" or "--help": print UsageText (window_texts.h) and end, before anything else happens.
bool IsHelpSwitch(std::string_view argument);

// "/autostart", matched against one argument after lower-casing ASCII letters; "--autostart",
// the form of Linux, too.
bool IsAutostartSwitch(std::string_view argument);
// The arguments after the program's own path.
bool HasAutostartSwitch(const std::vector<std::string>& arguments);

enum class StartRole {
    First,    // holds the single-instance lock: the window, the job file, the backups
    HandOver, // another instance runs (or the lock cannot be tried): bring it forward and end
};
// A lock that cannot be tried at all counts as held by another instance.
StartRole StartRoleOf(bool lockTaken, bool lockError);

enum class HandOverStep {
    BringForward, // restore the running instance's window, bring it to the top and in front
    EndSilently,  // no window (the first instance is still being created): nothing to show
};
HandOverStep HandOverStepOf(bool runningWindowFound);

} // namespace varnholt::ui_model
