// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Interrupts of the running test program, as a user or the session sends them.

#include <functional>
#include <thread>

namespace varnholt::test {

// Ctrl+C (SIGINT), the request to end the program (SIGTERM; Ctrl+Break on Windows), or the
// terminal closed under it (SIGHUP; on Windows as the request to end).
enum class InterruptKind { Key, End, Hangup };

// Sends the interrupt to this process from another thread once the condition holds. For the
// object's life a harmless handler stands behind the program's own, so that an interrupt the
// program no longer takes cannot end the suite.
class InterruptWhen {
public:
    InterruptWhen(InterruptKind kind, std::function<bool()> condition);
    ~InterruptWhen();
    InterruptWhen(const InterruptWhen&) = delete;
    InterruptWhen& operator=(const InterruptWhen&) = delete;

private:
    InterruptKind Kind;
    std::thread Sender;
};

// On Windows a Ctrl+C reaches only the processes of a console, and only a console has a code
// page. Where this process has none, the running test is run again in a child that has a
// console of its own, and its outcome (passed, failed or skipped) is reported here: true says
// so, and the test returns at once. Elsewhere always false.
bool RanInOwnConsole();

// The OS's part of the above.
void SendInterrupt(InterruptKind kind);
void StandBehindInterrupt(InterruptKind kind);
void StopStandingBehindInterrupt(InterruptKind kind);

} // namespace varnholt::test
