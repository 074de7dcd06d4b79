// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_priority.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <thread>

namespace varnholt::test {
namespace {

using platform::ThreadPriority;

// The test runs without privilege and sets the worker thread to every ordered pair of the six
// levels, first from and then to. That tries each step up and down from each level. Each failure
// adds a line "from->to: message", and the test expects none.
TEST(ThreadPriorityTest, EveryLevelIsReachableFromEveryOtherWithoutPrivilege) {
    const ThreadPriority levels[] = {ThreadPriority::Idle,   ThreadPriority::Lowest,
                                     ThreadPriority::Lower,  ThreadPriority::Normal,
                                     ThreadPriority::Higher, ThreadPriority::Highest};
    TempFolder temp;
    std::string failures = RunUnprivileged(temp.Path(), [&] {
        std::string failed;
        // Set from another thread, as the window sets the backup thread's level.
        platform::ThreadId worker = 0;
        // ready holds the main thread back until worker has the thread's id. done keeps the worker
        // spinning until every pair has been set.
        std::atomic<bool> ready{false};
        std::atomic<bool> done{false};
        std::thread thread([&] {
            worker = platform::CurrentThreadId();
            ready = true;
            while (!done)
                std::this_thread::yield();
        });
        while (!ready)
            std::this_thread::yield();
        for (ThreadPriority from : levels)
            for (ThreadPriority to : levels) {
                std::error_code first = platform::SetThreadPriority(worker, from);
                std::error_code second = platform::SetThreadPriority(worker, to);
                // When both calls fail, only the first error's message is reported.
                if (first || second)
                    failed += std::to_string(static_cast<int>(from)) + "->" +
                              std::to_string(static_cast<int>(to)) + ": " +
                              (first ? first : second).message() + "\n";
            }
        done = true;
        thread.join();
        return failed;
    });
    EXPECT_EQ(failures, "");
}

} // namespace
} // namespace varnholt::test
