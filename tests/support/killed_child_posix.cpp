// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/killed_child.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

// A sleep would wake too late for the kills that must land in the first microseconds.
void SpinFor(std::chrono::nanoseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

int ForkWithPipe(int channel[2]) {
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    // Flushing every stdio stream first keeps output buffered before the fork from being written
    // twice, once by each process.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    ::close(channel[child == 0 ? 0 : 1]);
    return child;
}

ChildRun RunKilledAfter(const std::function<int()>& action,
                        std::optional<std::chrono::nanoseconds> delay) {
    ChildRun outcome;
    int ready[2];
    pid_t child = ForkWithPipe(ready);
    // The child writes a byte before the action, so that the delay and the clock start only once
    // it runs; status 3 means the write failed, 4 that the action threw.
    if (child == 0) {
        char go = 1;
        if (::write(ready[1], &go, 1) != 1)
            ::_exit(3);
        try {
            ::_exit(action());
        } catch (...) {
            ::_exit(4);
        }
    }
    char go = 0;
    bool started = ::read(ready[0], &go, 1) == 1;
    auto start = std::chrono::steady_clock::now();
    ::close(ready[0]);
    // A kill that lands after the child exited but before waitpid reaps it changes nothing, so
    // that run counts as not killed.
    if (started && delay) {
        SpinFor(*delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !started)
        throw std::runtime_error("the child got lost");
    outcome.Elapsed = std::chrono::steady_clock::now() - start;
    outcome.Killed = WIFSIGNALED(status);
    outcome.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

int KillAtRandomMoments(const std::function<ChildRun(std::optional<std::chrono::nanoseconds>)>& run,
                        const std::function<void(int trial)>& check, int trials, double reach) {
    std::chrono::nanoseconds longest{};
    for (int i = 0; i < 2; ++i) {
        ChildRun unkilled = run(std::nullopt);
        if (unkilled.ExitStatus != 0)
            throw std::runtime_error("the run failed in the child without a kill");
        check(-1);
        longest = std::max(longest, unkilled.Elapsed);
    }
    // A fixed seed repeats the delays in each run of the suite. With longest runs of 2 ms and a
    // reach of 1.5, the delays spread evenly over 0 to 3 ms, and those past 2 ms exceed the
    // longest unkilled run.
    std::mt19937 random(20261214);
    const double span = static_cast<double>(longest.count()) * reach;
    int killed = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const std::chrono::nanoseconds delay(
            static_cast<std::int64_t>(std::uniform_real_distribution<double>(0, span)(random)));
        // Killed adds one only for kills that found the child running; check runs after every
        // trial either way.
        killed += run(delay).Killed;
        check(trial);
    }
    return killed;
}

} // namespace varnholt::test
