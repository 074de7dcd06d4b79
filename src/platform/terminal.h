// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a command-line front end needs of its terminal and of the interrupt key.

#include <memory>

namespace varnholt::platform {

// True when standard error goes to a terminal, where a live progress line makes sense.
bool StandardErrorIsTerminal();
// True when standard input and standard output both belong to a terminal, where a question can
// be put to someone who can answer it.
bool InputAndOutputAreTerminal();
// The terminal's width in columns, or 80 when it cannot be told.
int TerminalColumns();
// Has the terminal show the program's output as the UTF-8 it is, paths in any script
// included. A Windows console takes it for its own code page until told, and gets that back
// when the program exits; other terminals need nothing.
void ShowOutputAsUtf8();
// While it lives, Ctrl+C (or the request to end the process) calls the handler with the context
// it was given. The handler runs in signal context, on any thread: it may only store to lock-free
// atomics. A second interrupt ends the process the usual way. One watch at a time.
class InterruptWatch {
public:
    using Handler = void (*)(void* context);
    InterruptWatch(Handler handler, void* context);
    // Stops the watch, unless Stop did.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Gives the interrupt the effect it had before the watch began.
    void Stop();
    // Calls the handler, as an interrupt does.
    void Deliver() const { OnInterrupt(Context); }

private:
    struct Previous; // what the OS did on an interrupt before the watch, for Stop
    Handler OnInterrupt;
    void* Context;
    std::unique_ptr<Previous> Before; // null once stopped
};

} // namespace varnholt::platform
