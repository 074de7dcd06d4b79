// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A monotonic clock and a sleep: time that a change of the wall clock does not move.

#include <cstdint>

namespace varnholt::platform {

std::int64_t MonotonicMilliseconds();
void SleepMilliseconds(int milliseconds);

} // namespace varnholt::platform
