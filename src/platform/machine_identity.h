// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who runs this program and where: the names a backup target's marker keeps, so that a second
// machine or another user pointed at the same folder is told apart from the job that owns it.

#include <string>

namespace varnholt::platform {

// The name of this computer as the system gives it; empty when it cannot be read.
std::string MachineName();
// The name of the user this process runs as; empty when it cannot be read.
std::string UserName();

} // namespace varnholt::platform
