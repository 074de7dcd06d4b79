#include "platform/clock.h"
#include "scheduler/wait.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(WaitMillisecondsTest, WaitsAtLeastTheTimeAsked) {
    SyncProgress.WaitAbort = false;
    std::int64_t start = platform::MonotonicMilliseconds();
    WaitMilliseconds(30);
    EXPECT_GE(platform::MonotonicMilliseconds() - start, 30);
}

TEST(WaitMillisecondsTest, RaisedAbortEndsTheWaitAfterOneSleepAndIsLowered) {
    SyncProgress.WaitAbort = true;
    std::int64_t start = platform::MonotonicMilliseconds();
    WaitMilliseconds(60'000);
    // One sleep, not a minute: the bound only tells the two apart.
    EXPECT_LT(platform::MonotonicMilliseconds() - start, 30'000);
    EXPECT_FALSE(SyncProgress.WaitAbort);
}

TEST(WaitMillisecondsTest, NothingToWaitStillLowersTheAbort) {
    SyncProgress.WaitAbort = true;
    WaitMilliseconds(0);
    EXPECT_FALSE(SyncProgress.WaitAbort);
    WaitMilliseconds(-5);
    EXPECT_FALSE(SyncProgress.WaitAbort);
}

} // namespace
} // namespace varnholt
