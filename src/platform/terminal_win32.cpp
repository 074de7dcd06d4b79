// Windows body of the terminal services: the console of the process, and its control events
// for Ctrl+C.

#include "platform/terminal.h"

#include "platform/win32_text.h"

#include <atomic>
#include <cstdlib>

namespace varnholt::platform {
namespace {

UINT ConsoleCodePageBefore = 0;

void RestoreConsoleCodePage() {
    ::SetConsoleOutputCP(ConsoleCodePageBefore);
}

std::atomic<void (*)()> InterruptHandler{nullptr};
std::atomic<bool> Interrupted{false};

// Runs on a thread the system starts for the event.
BOOL WINAPI HandleControl(DWORD event) {
    void (*handler)() = InterruptHandler.load();
    // A second interrupt goes on to the default handling, which ends the process.
    if (handler == nullptr || Interrupted.exchange(true))
        return FALSE;
    handler();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends as soon as this returns: wait instead, so that the program can
        // stop and save before the system's time for it runs out or the program exits.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) &&
        info.srWindow.Right > info.srWindow.Left)
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

void ShowOutputAsUtf8() {
    // A process without a console (one started detached) has no code page to set.
    UINT before = ::GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8)
        return;
    // The code page belongs to the console, which the shell that started us goes on using.
    if (::SetConsoleOutputCP(CP_UTF8)) {
        ConsoleCodePageBefore = before;
        std::atexit(RestoreConsoleCodePage);
    }
}

void OnInterrupt(void (*handler)()) {
    Interrupted = false;
    InterruptHandler = handler;
    ::SetConsoleCtrlHandler(HandleControl, TRUE);
}

void RestoreInterrupt() {
    ::SetConsoleCtrlHandler(HandleControl, FALSE);
    InterruptHandler = nullptr;
}

} // namespace varnholt::platform
