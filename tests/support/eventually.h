// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waits for something another thread does. The deadline only keeps a broken thread from
// hanging the suite: no test asserts on how long it took.

#include <chrono>
#include <thread>

namespace varnholt::test {

template <typename Condition> bool Eventually(Condition done, int seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace varnholt::test
