// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop program's start: one instance per user runs the window, the job file and the
// backups; a later start brings that instance's window forward and ends.

#include "ui_win32/main_window.h"

#include <string>
#include <vector>

namespace varnholt::ui_win32 {

// Runs the program to its end; its exit status.
int RunDesktopProgram(const StartOptions& options);

// The process's arguments after its own path, as UTF-8.
std::vector<std::string> CommandLineArguments();

} // namespace varnholt::ui_win32
