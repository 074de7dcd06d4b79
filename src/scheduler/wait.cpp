// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/wait.h"

#include "sync/sync_progress.h"

#include <chrono>

namespace varnholt {

void WakeUpSignal::Wait(std::int32_t n, const std::function<bool()>& woken) {
    {
        std::unique_lock lock(Guard);
        // Tested under the lock that Wake takes: a request made after the test finds this
        // thread waiting, and its wake is not lost.
        if (n > 0 && !SyncProgress.WaitAbort && !woken())
            Woken.wait_for(lock, std::chrono::milliseconds(n));
    }
    SyncProgress.WaitAbort = false;
}

void WakeUpSignal::Wake() {
    { std::lock_guard lock(Guard); }
    Woken.notify_all();
}

} // namespace varnholt
