// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The version of an executable as the about box shows it.

#include "platform/file_system.h"

#include <string>

namespace varnholt {

// The product version the executable file carries, as "major.minor.patch.build" in plain
// decimal; "0" when the file carries none or cannot be read.
std::string GetFileVersionString(const platform::PathString& path);

} // namespace varnholt
