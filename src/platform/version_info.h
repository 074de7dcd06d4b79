// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The version an executable file carries in itself, read from the file without running it.
// On Windows its version resource. ELF has no such thing, so our own executables carry a
// record of their own in their read-only data (built from src/util/version_resource.cpp.in):
// 16 bytes of mark, "VarnholtVerInfo" and the layout number 1, then the file version and the
// product version, each four little-endian 16-bit numbers, major first.

#include "platform/file_system.h"

#include <array>
#include <cstdint>

namespace varnholt::platform {

// The product version of the executable file; false when the file carries none or cannot be
// read. Of several records the first whole one counts.
bool ReadProductVersion(const PathString& file, std::array<std::uint16_t, 4>& version);

} // namespace varnholt::platform
