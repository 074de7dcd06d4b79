// SPDX-License-Identifier: GPL-3.0-or-later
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

// Kills a run at moments spread over its length. `run` starts it as RunKilledAfter does: first
// twice unkilled, each of which must end with status 0, to learn how long it takes; then
// `trials` times killed after a random delay of up to `reach` times the longest. After each,
// `check` looks at what the run left (the trial's number; -1 for an unkilled run). Gives how
// many runs the kill came in.
int KillAtRandomMoments(const std::function<ChildRun(std::optional<std::chrono::nanoseconds>)>& run,
                        const std::function<void(int trial)>& check, int trials, double reach);

} // namespace varnholt::test
