// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the terminal services.

#include "platform/terminal.h"

#include <atomic>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varnholt::platform {
namespace {

// The watch that a signal goes to. Process-wide because a signal handler is given nothing but
// the signal's number; atomic, and lock-free, because it is read in signal context on whichever
// thread the signal lands.
std::atomic<const InterruptWatch*> ActiveWatch{nullptr};
static_assert(std::atomic<const InterruptWatch*>::is_always_lock_free);

extern "C" void HandleSignal(int) {
    if (const InterruptWatch* watch = ActiveWatch.load())
        watch->Deliver();
}

} // namespace

struct InterruptWatch::Previous {
    struct sigaction Interrupt {};
    struct sigaction Terminate {};
    struct sigaction Hangup {};
};

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool InputAndOutputAreTerminal() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

int TerminalColumns() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void ShowOutputAsUtf8() {}

InterruptWatch::InterruptWatch(Handler handler, void* context)
    : OnInterrupt(handler), Context(context), Before(std::make_unique<Previous>()) {
    ActiveWatch = this;
    struct sigaction action {};
    action.sa_handler = HandleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, &Before->Interrupt);
    ::sigaction(SIGTERM, &action, &Before->Terminate);
    // A closed terminal or ssh session: the run stops as it does for Ctrl+C, rather than
    // ending in the middle of a copy. A program started to outlive its terminal (nohup) has
    // the hang-up ignored, and keeps it so.
    ::sigaction(SIGHUP, nullptr, &Before->Hangup);
    if (Before->Hangup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &action, nullptr);
}

InterruptWatch::~InterruptWatch() {
    Stop();
}

void InterruptWatch::Stop() {
    if (!Before)
        return;
    ::sigaction(SIGINT, &Before->Interrupt, nullptr);
    ::sigaction(SIGTERM, &Before->Terminate, nullptr);
    ::sigaction(SIGHUP, &Before->Hangup, nullptr);
    ActiveWatch = nullptr;
    Before.reset();
}

} // namespace varnholt::platform
