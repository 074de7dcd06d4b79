// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The arguments of one command: its positional words and its options with values, in the
// forms "--name value" and "--name=value".

#include "cli/cli.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnholt::cli {

struct Arguments {
    std::vector<std::string> Words;
    std::map<std::string, std::string> Options;
    // Every value of an option that may be given more than once, in order.
    std::map<std::string, std::vector<std::string>> Lists;
    bool Help = false;
    // Empty, or what was wrong with the command line.
    std::string Error;
};

// Splits args; `withValue` names the options (such as "--mode") that take a value, `switches`
// those that stand alone (kept in Options with an empty value), `repeatable` those with a value
// that may be given more than once (kept in Lists). "--" ends the options. Of the switches it
// takes, "--dry-run", "--verbose" and "--quiet" may be given as "-n", "-v", "-q".
Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& withValue,
                         const std::vector<std::string>& switches = {},
                         const std::vector<std::string>& repeatable = {});

// A folder named on the command line, made absolute against the current folder.
std::string AbsoluteFolder(const std::string& text);

// For a command that takes no arguments: its usage for --help, a usage error for anything
// else. Gives the exit status when the command must not go on.
std::optional<int> CheckNoArguments(const std::vector<std::string>& args, Streams streams,
                                    const std::string& command);

// The --mode option, "mirror" or "copy", into `mirror`, which keeps its value when the option
// is not given. What is wrong with it, or "".
std::string ReadModeOption(const Arguments& parsed, bool& mirror);

// The option `name` into `count` when it is given: a whole number from 1 to `most`, of the
// `unit` that the message names (such as " of days"). What is wrong with it, or "".
std::string ReadCountOption(const Arguments& parsed, const std::string& name, std::int32_t most,
                            const std::string& unit, std::int32_t& count);

// The longest interval a job may have: 100 years.
inline constexpr std::int32_t MaxIntervalDays = 36500;

} // namespace varnholt::cli
