#pragma once

// What a command-line front end needs of its terminal and of the interrupt key.

namespace varnholt::platform {

// True when standard error goes to a terminal, where a live progress line makes sense.
bool StandardErrorIsTerminal();
// The terminal's width in columns, or 80 when it cannot be told.
int TerminalColumns();
// Has the terminal show the program's output as the UTF-8 it is, paths in any script
// included. A Windows console takes it for its own code page until told, and gets that back
// when the program exits; other terminals need nothing.
void ShowOutputAsUtf8();
// Calls the handler when the user presses Ctrl+C (or the process is asked to end). The handler
// runs in signal context: it may only store to lock-free atomics. A second interrupt ends the
// process the usual way.
void OnInterrupt(void (*handler)());
// Gives the interrupt the effect it had before OnInterrupt.
void RestoreInterrupt();

} // namespace varnholt::platform
