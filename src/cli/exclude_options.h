// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The options that say what a run or a job leaves out: --exclude PATTERN (any number of
// times), --exclude-from FILE and --delete-excluded.

#include "cli/arguments.h"
#include "sync/exclude_rules.h"

#include <string>
#include <vector>

namespace varnholt::cli {

inline constexpr const char* ExcludeOption = "--exclude";
inline constexpr const char* ExcludeFromOption = "--exclude-from";
inline constexpr const char* DeleteExcludedSwitch = "--delete-excluded";

// What is wrong with the first pattern that cannot be used, or "".
std::string PatternsRefusal(const std::vector<std::string>& patterns);

// The patterns of one run: the lines of each --exclude-from file, then each --exclude, and
// --delete-excluded. A line of a file that cannot be used is passed over and told in
// `warnings`. What is wrong with the command line (a bad --exclude, a file that cannot be
// read), or "".
std::string ReadRunExcludes(const Arguments& parsed, ExcludeRules& rules,
                            std::vector<std::string>& warnings);

// "excluded PATH", PATH below the source folder.
std::string ExcludedLine(const PathString& path, const PathString& sourceFolder);

} // namespace varnholt::cli
