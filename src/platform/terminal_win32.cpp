// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the terminal services: the console of the process, and its control events
// for Ctrl+C.

#include "platform/terminal.h"

#include "platform/win32_text.h"

#include <atomic>
#include <cstdlib>

namespace varnholt::platform {
namespace {

// The watch that a console event goes to. Process-wide because the event's handler is given
// nothing but the event; atomic, and lock-free, because the handler runs on a thread the system
// starts for the event.
std::atomic<const InterruptWatch*> ActiveWatch{nullptr};
static_assert(std::atomic<const InterruptWatch*>::is_always_lock_free);

BOOL WINAPI HandleControl(DWORD event) {
    // The first interrupt takes the watch: a second one goes on to the default handling, which
    // ends the process.
    const InterruptWatch* watch = ActiveWatch.exchange(nullptr);
    if (watch == nullptr)
        return FALSE;
    watch->Deliver();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends as soon as this returns: wait instead, so that the program can
        // stop and save before the system's time for it runs out or the program exits.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

// Nothing to keep: Stop takes the handler off the console again.
struct InterruptWatch::Previous {};

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool InputAndOutputAreTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
           ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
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
    static UINT before = ::GetConsoleOutputCP();
    if (before == 0 || before == CP_UTF8)
        return;
    // The code page belongs to the console, which the shell that started us goes on using.
    if (::SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { ::SetConsoleOutputCP(before); });
}

InterruptWatch::InterruptWatch(Handler handler, void* context)
    : OnInterrupt(handler), Context(context), Before(std::make_unique<Previous>()) {
    ActiveWatch = this;
    ::SetConsoleCtrlHandler(HandleControl, TRUE);
}

InterruptWatch::~InterruptWatch() {
    Stop();
}

void InterruptWatch::Stop() {
    if (!Before)
        return;
    ::SetConsoleCtrlHandler(HandleControl, FALSE);
    ActiveWatch = nullptr;
    Before.reset();
}

} // namespace varnholt::platform
