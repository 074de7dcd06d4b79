// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wait on which the backup thread's count-down rests: it sleeps until its time is up or
// another thread wakes it, so that an idle thread costs the machine next to nothing.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace varnholt {

class WakeUpSignal {
public:
    // Blocks for about n milliseconds on a monotonic clock (a wall clock set back does not
    // stretch it), or not at all when `woken` holds as the wait begins; a Wake ends it early.
    // WaitAbort, which a signal handler raises and which cannot wake anyone, is looked at when
    // the wait begins and ends, and lowered.
    void Wait(std::int32_t n, const std::function<bool()>& woken);
    // Ends a Wait in progress. Whatever `woken` tests must be changed before the call: the
    // change is then seen, however it falls against the start of the wait.
    void Wake();

private:
    std::mutex Guard;
    std::condition_variable Woken;
};

} // namespace varnholt
