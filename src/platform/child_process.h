// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Starting another program: given its words, never a command line for a shell to read, so
// that no text in them (a path, a reason) can be taken for a command.

#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace varnholt::platform {

// The program (words[0], looked up on PATH when it names no folder) with the other words as
// its arguments, in this process's environment with `environment`'s variables added (or
// replacing those of the same name); waits until it ends. Fails when it could not be started;
// how it ended goes into `exitStatus` (its exit code, or 128 + the signal that ended it).
std::error_code RunProgram(const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           int& exitStatus);

} // namespace varnholt::platform
