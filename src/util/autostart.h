// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the program starts at the user's logon, as the desktop program's settings show and
// set it.

#include <string>

namespace varnholt {

// The name of the program's own logon-start entry.
inline constexpr const char* AutostartName = "Varnholt";

// True when the named entry starts the running program: its command begins with the
// program's full path, exactly; what follows the path is not examined. False when the entry
// cannot be read.
// Throws std::runtime_error, naming the folder, when the logon-start folder cannot be created.
bool IsAutostartSet(const std::string& name);

// Makes the named entry start the running program with the argument /autostart. A failed
// write changes nothing and is not reported.
// Throws std::runtime_error, naming the folder, when the logon-start folder cannot be created.
void SetAutostart(const std::string& name);

// Removes the named entry: the program no longer starts at logon. One that is not there is
// no error.
// Throws std::runtime_error, naming the entry's place, when it cannot be removed.
void ClearAutostart(const std::string& name);

} // namespace varnholt
