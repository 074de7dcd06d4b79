// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler/wait.h"
#include "support/eventually.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnholt {
namespace {

// Checks how WakeUpSignal::Wait ends: a Wake after the request is set ends a long wait, a
// predicate already true returns at once, and a raised SyncProgress.WaitAbort ends the wait and is
// lowered, even with no time to wait.
constexpr std::int32_t TenMinutes = 600'000;

TEST(WakeUpSignalTest, AWakeEndsALongWaitOnceTheRequestIsMade) {
    WakeUpSignal signal;
    std::atomic<bool> requested{false};
    std::atomic<bool> ended{false};
    std::thread waiter([&] {
        // Waiting again until the request is seen keeps an early return from ending the thread.
        while (!requested)
            signal.Wait(TenMinutes, [&] { return requested.load(); });
        ended = true;
    });
    // The request is set before the wake, so the woken predicate sees it.
    requested = true;
    signal.Wake();
    EXPECT_TRUE(test::Eventually([&] { return ended.load(); })) << "the wake was lost";
    waiter.join();
}

TEST(WakeUpSignalTest, ARequestMadeBeforeTheWaitEndsItAtOnce) {
    WakeUpSignal signal;
    signal.Wait(TenMinutes, [] { return true; });
    SUCCEED() << "returned without waiting";
}

TEST(WakeUpSignalTest, ARaisedAbortEndsTheWaitAndIsLowered) {
    WakeUpSignal signal;
    SyncProgress.WaitAbort = true;
    signal.Wait(TenMinutes, [] { return false; });
    EXPECT_FALSE(SyncProgress.WaitAbort);
    SyncProgress.WaitAbort = true;
    signal.Wait(0, [] { return false; });
    EXPECT_FALSE(SyncProgress.WaitAbort) << "nothing to wait still lowers it";
}

} // namespace
} // namespace varnholt
