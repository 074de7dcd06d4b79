// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the per-user settings live. On Windows this is the roaming application-data folder;
// on POSIX the XDG configuration folder.

#include "platform/file_system.h"

namespace varnholt::platform {

// The per-user application-data folder, without a trailing separator: the override below
// when one is set, else the system's folder. The folder may not exist yet.
PathString AppDataFolder();

// The folder as the system tells it. On POSIX: $XDG_CONFIG_HOME when it is set to an absolute
// path, else $HOME/.config (the home folder from the user database when HOME is unset). On
// Windows the roaming folder as the shell reports it, empty when it cannot.
PathString SystemAppDataFolder();

#ifndef _WIN32
// The user's home folder: $HOME, else the one the user database names, else "/".
PathString HomeFolder();
#endif

// Tests keep the per-user files in a temporary folder of their own: while a folder is set
// here, AppDataFolder gives it. Empty text clears it. Gives back the override it replaces.
PathString OverrideAppDataFolder(const PathString& folder);

} // namespace varnholt::platform
