// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's entry in the user's logon start, the programs the desktop starts when the user
// logs on. On Windows a value of the user's Run key; on POSIX a desktop entry file in the XDG
// autostart folder, which the common desktops read at logon.

#include "platform/file_system.h"

#include <string>
#include <system_error>

namespace varnholt::platform {

// The folder of the logon-start entries. On POSIX "autostart" in the application-data folder;
// on Windows the Run key, named from its hive (the registry's folder).
PathString AutostartFolder();
// Makes sure the folder is there, creating it with every missing level above it.
std::error_code CreateAutostartFolder();

// The command of the named entry: the program, its quoting undone, and after it the arguments
// as they were written ("/opt/my apps/varnholt /autostart"). An entry that is not there or
// names no command gives empty text and no error. Fails when the folder cannot be created,
// or when the entry is there but cannot be read (on Windows also when it is not text).
std::error_code ReadAutostartValue(const std::string& name, std::string& value);
// Writes the named entry anew, in one step: it starts the program, with the arguments (written
// as they are) after a blank. On POSIX the program is quoted where its path needs it, and the
// entry names the program as the file that must be there (TryExec), so that the desktop passes
// over the entry of a program that was removed; on Windows it is never quoted, as the value has
// always been written. Creates the folder when missing.
std::error_code WriteAutostartValue(const std::string& name, const std::string& program,
                                    const std::string& arguments);
// Removes the named entry; one that is not there is no error.
std::error_code RemoveAutostartValue(const std::string& name);

} // namespace varnholt::platform
