#include "scheduler/wait.h"

#include "platform/clock.h"
#include "sync/sync_progress.h"

namespace varnholt {

void WaitMilliseconds(std::int32_t n) {
    const std::int64_t start = platform::MonotonicMilliseconds();
    const int step = n >= 10 ? 10 : 1;
    while (platform::MonotonicMilliseconds() - start < n) {
        platform::SleepMilliseconds(step);
        if (SyncProgress.WaitAbort)
            break;
    }
    SyncProgress.WaitAbort = false;
}

} // namespace varnholt
