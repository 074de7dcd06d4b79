// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/interrupt.h"

#include <csignal>
#include <unistd.h>

namespace varnholt::test {
namespace {

// One saved action per InterruptKind, indexed by its value; a second StandBehindInterrupt of a
// kind before StopStandingBehindInterrupt overwrites the saved one.
struct sigaction Previous[3]{};

int SignalOf(InterruptKind kind) {
    switch (kind) {
    case InterruptKind::Key:
        return SIGINT;
    case InterruptKind::End:
        return SIGTERM;
    case InterruptKind::Hangup:
        break;
    }
    return SIGHUP;
}

void IgnoreSignal(int) {}

} // namespace

bool RanInOwnConsole() {
    return false;
}

void SendInterrupt(InterruptKind kind) {
    ::kill(::getpid(), SignalOf(kind));
}

void StandBehindInterrupt(InterruptKind kind) {
    // An empty mask and no flags; the action this replaces is saved in Previous for
    // StopStandingBehindInterrupt to put back.
    struct sigaction quiet {};
    quiet.sa_handler = IgnoreSignal;
    ::sigaction(SignalOf(kind), &quiet, &Previous[static_cast<int>(kind)]);
}

void StopStandingBehindInterrupt(InterruptKind kind) {
    ::sigaction(SignalOf(kind), &Previous[static_cast<int>(kind)], nullptr);
}

} // namespace varnholt::test
