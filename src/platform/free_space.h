// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much room is left on the file system of a folder.

#include "platform/path_text.h"

#include <cstdint>
#include <system_error>

namespace varnholt::platform {

// The bytes this user may still write on the file system that holds the folder (a quota or
// the blocks kept for the administrator taken into account). An error also where the file
// system tells no size at all.
std::error_code FreeSpace(const PathString& folder, std::int64_t& bytes);

} // namespace varnholt::platform
