// POSIX body of the terminal services.

#include "platform/terminal.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varnholt::platform {
namespace {

void (*InterruptHandler)() = nullptr;
struct sigaction PreviousInterrupt {};
struct sigaction PreviousTerminate {};

extern "C" void HandleSignal(int) {
    if (InterruptHandler != nullptr)
        InterruptHandler();
}

} // namespace

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int TerminalColumns() {
    struct winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void ShowOutputAsUtf8() {}

void OnInterrupt(void (*handler)()) {
    InterruptHandler = handler;
    struct sigaction action {};
    action.sa_handler = HandleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, &PreviousInterrupt);
    ::sigaction(SIGTERM, &action, &PreviousTerminate);
}

void RestoreInterrupt() {
    ::sigaction(SIGINT, &PreviousInterrupt, nullptr);
    ::sigaction(SIGTERM, &PreviousTerminate, nullptr);
    InterruptHandler = nullptr;
}

} // namespace varnholt::platform
