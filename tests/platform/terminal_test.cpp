#include "platform/terminal.h"
#include "support/eventually.h"
#include "support/interrupt.h"

#include <gtest/gtest.h>

#include <atomic>

namespace varnholt::test {
namespace {

std::atomic<int> Interrupts{0};

void CountInterrupt() {
    ++Interrupts;
}

TEST(TerminalTest, CtrlCCallsTheHandler) {
    if (RanInOwnConsole())
        return;
    Interrupts = 0;
    // The harmless handler stands behind, where the default would end the program.
    StandBehindInterrupt(InterruptKind::Key);
    platform::OnInterrupt(CountInterrupt);
    SendInterrupt(InterruptKind::Key);
    EXPECT_TRUE(Eventually([] { return Interrupts.load() == 1; }));
    platform::RestoreInterrupt();
    StopStandingBehindInterrupt(InterruptKind::Key);
}

} // namespace
} // namespace varnholt::test
