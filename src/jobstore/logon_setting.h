// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the desktop program keeps its entry in the user's logon start, in "logon.ini" beside
// the job file, read as settings.ini is read (run_settings.h):
//
//     start_with_logon = no
//
// It does unless the user turned it off in the tray menu: without the file, and with a value
// that is none of yes/no, true/false, on/off, 1/0 (in any letter case), it is on, as the
// program has always put itself into the logon start.

#include <string>
#include <system_error>

namespace varnholt {

// The file beside the job file at jobFilePath.
std::string LogonSettingPath(const std::string& jobFilePath);
bool ReadStartWithLogon(const std::string& jobFilePath);
// Writes the file anew, whole or not at all.
std::error_code WriteStartWithLogon(const std::string& jobFilePath, bool on);

} // namespace varnholt
