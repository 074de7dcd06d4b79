#include "support/killed_child.h"

#include <csignal>
#include <cstdio>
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

} // namespace varnholt::test
