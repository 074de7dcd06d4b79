// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the running program's own file is, for the logon start and the about box.

#include "platform/file_system.h"

namespace varnholt::platform {

// The full path of the running program's executable file, links resolved (on Windows as the
// system reports it for the process); empty when the system cannot tell it.
PathString ExecutablePath();

} // namespace varnholt::platform
