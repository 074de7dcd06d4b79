#pragma once

// What must survive the program being killed at any moment (a save, a backup run) is shown by
// a child process that does it and is killed with SIGKILL after a delay. POSIX only.

#include <chrono>
#include <functional>
#include <optional>

namespace varnholt::test {

struct ChildRun {
    bool Killed = false;              // the kill found the child still running
    int ExitStatus = 0;               // when it was not killed
    std::chrono::nanoseconds Elapsed; // from the child's start signal until it was reaped
};

// Forks with a pipe from the child to this process: in the child (0 returned) only
// channel[1] is open, in this process (the child's id returned) only channel[0].
int ForkWithPipe(int channel[2]);

// Runs the action in a forked child, whose exit status it gives, and kills the child once the
// delay has passed after it signalled that it begins; never without a delay.
ChildRun RunKilledAfter(const std::function<int()>& action,
                        std::optional<std::chrono::nanoseconds> delay);

} // namespace varnholt::test
