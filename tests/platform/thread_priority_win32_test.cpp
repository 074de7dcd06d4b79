// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/thread_priority.h"
#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnholt::test {
namespace {

using platform::ThreadPriority;

// Each level must give the listed Windows value. The value is read back with GetThreadPriority on
// a handle opened with query rights on the worker. The cases run from highest down to idle.
TEST(ThreadPriorityWindows, TheSixLevelsAreTheSystemsThreadPriorities) {
    const struct {
        ThreadPriority Level;
        int Windows;
    } cases[] = {
        {ThreadPriority::Highest, 2}, {ThreadPriority::Higher, 1},  {ThreadPriority::Normal, 0},
        {ThreadPriority::Lower, -1},  {ThreadPriority::Lowest, -2}, {ThreadPriority::Idle, -15},
    };
    // Set from another thread, as the window sets the backup thread's level.
    std::atomic<platform::ThreadId> worker{0};
    std::atomic<bool> done{false};
    std::thread thread([&] {
        worker = platform::CurrentThreadId();
        while (!done)
            std::this_thread::yield();
    });
    // worker starts at 0 and is atomic. The loop waits until the thread has stored its id, and
    // only then can OpenThread use it.
    while (worker == 0)
        std::this_thread::yield();
    HANDLE handle =
        ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(worker.load()));
    ASSERT_NE(handle, nullptr);
    for (const auto& c : cases) {
        EXPECT_FALSE(platform::SetThreadPriority(worker, c.Level)) << c.Windows;
        EXPECT_EQ(::GetThreadPriority(handle), c.Windows);
    }
    ::CloseHandle(handle);
    // Setting done ends the worker's spin, so join returns.
    done = true;
    thread.join();
}

} // namespace
} // namespace varnholt::test
