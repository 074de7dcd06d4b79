#pragma once

// The short wait on which the backup thread's count-down rests.

#include <cstdint>

namespace varnholt {

// Blocks for about n milliseconds, in sleeps of 10 ms (1 ms for shorter waits), and ends
// early after a sleep when WaitAbort is raised, lowering it again. Measured on a monotonic
// clock, so a wall clock set back (the end of summer time) does not stretch it.
void WaitMilliseconds(std::int32_t n);

} // namespace varnholt
