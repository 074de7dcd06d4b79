#include "support/interrupt.h"

#include "support/eventually.h"

#include <chrono>
#include <utility>

namespace varnholt::test {

InterruptWhen::InterruptWhen(InterruptKind kind, std::function<bool()> condition) : Kind(kind) {
    StandBehindInterrupt(kind);
    Sender = std::thread([this, kind, condition = std::move(condition)] {
        Eventually([&] { return Done.load() || condition(); });
        SendInterrupt(kind);
        // On a loaded machine the first interrupt may land only after the work it should
        // stop; where it is harmless, press again until the object goes.
        while (RepeatedInterruptIsHarmless() && !Done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!Done)
                SendInterrupt(kind);
        }
    });
}

InterruptWhen::~InterruptWhen() {
    Done = true;
    Sender.join();
    StopStandingBehindInterrupt(Kind);
}

} // namespace varnholt::test
