// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/interrupt.h"

#include "support/eventually.h"

#include <utility>

namespace varnholt::test {

// The quiet handler is in place before the sender starts; a condition that never holds still sends
// the interrupt, after Eventually's 20 seconds.
InterruptWhen::InterruptWhen(InterruptKind kind, std::function<bool()> condition) : Kind(kind) {
    StandBehindInterrupt(kind);
    Sender = std::thread([kind, condition = std::move(condition)] {
        Eventually(condition);
        SendInterrupt(kind);
    });
}

// Joining first means the interrupt has been sent before the saved handling is put back.
InterruptWhen::~InterruptWhen() {
    Sender.join();
    StopStandingBehindInterrupt(Kind);
}

} // namespace varnholt::test
