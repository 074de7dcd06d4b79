// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A command line as a person writes one in a settings file, split into the program and its
// arguments the way a POSIX shell splits words, and nothing more: blanks (spaces, tabs) part the
// words; '...' keeps everything inside as it is; "..." keeps everything but \" and \\, which
// stand for " and \; outside quotes a backslash keeps the character after it. No variable,
// wildcard, redirection or command is ever expanded: the words are handed to the program as
// they are.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// The words of the command line; nothing for one with a quote left open or a backslash at its
// end, or without any word.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line);

} // namespace varnholt
