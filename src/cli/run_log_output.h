// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run's log as varnholt-cli prints it. What failed goes to Err, read as the window reads it
// (sync/run_log.h, ReadableLog: the reasons, then the folders they were met in), so that "the
// lines above" of the closing error are there; what the run did and found (the deletions it
// made, notes on its target) goes to Out. With --json every line is an object on Out:
//
//     {"event":"log","kind":"reason","text":"cannot read /a/x: Permission denied"}
//     {"event":"log","kind":"folder","source":"/a/","target":"/b/"}
//     {"event":"log","kind":"deleted","text":"delete old.txt"}
//     {"event":"log","kind":"note","text":"..."}

#include "cli/cli.h"

#include <string>
#include <string_view>

namespace varnholt::cli {

// The log's lines as --json prints them, each with its line end.
std::string RunLogJson(std::string_view log);

// Prints what the log holds, as above; `deletionsShown` leaves out the deletions already
// printed as the run took them. --quiet prints what failed alone.
void PrintRunLog(Streams streams, std::string_view log, bool deletionsShown);

} // namespace varnholt::cli
