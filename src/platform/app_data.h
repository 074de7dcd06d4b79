#pragma once

// Where the per-user settings live. On Windows this is the roaming application-data folder;
// on POSIX the XDG configuration folder.

#include "platform/file_system.h"

namespace varnholt::platform {

// The per-user application-data folder, without a trailing separator. On POSIX:
// $XDG_CONFIG_HOME when it is set to an absolute path, else $HOME/.config (the home folder
// from the user database when HOME is unset). The folder may not exist yet.
PathString AppDataFolder();

} // namespace varnholt::platform
