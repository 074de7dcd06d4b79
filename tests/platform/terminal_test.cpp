// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"
#include "support/eventually.h"
#include "support/interrupt.h"

#include <gtest/gtest.h>

#include <atomic>

namespace varnholt::test {
namespace {

void CountInterrupt(void* interrupts) {
    ++*static_cast<std::atomic<int>*>(interrupts);
}

TEST(TerminalTest, CtrlCCallsTheHandler) {
    if (RanInOwnConsole())
        return;
    std::atomic<int> interrupts{0};
    // The harmless handler stands behind, where the default would end the program.
    StandBehindInterrupt(InterruptKind::Key);
    platform::InterruptWatch watch(CountInterrupt, &interrupts);
    SendInterrupt(InterruptKind::Key);
    EXPECT_TRUE(Eventually([&] { return interrupts.load() == 1; }));
    watch.Stop();
    StopStandingBehindInterrupt(InterruptKind::Key);
}

} // namespace
} // namespace varnholt::test
