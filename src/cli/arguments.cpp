// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include "platform/file_system.h"
#include "platform/text_values.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace varnholt::cli {

namespace {

// The short forms of the switches that every command spells alike.
constexpr std::pair<std::string_view, std::string_view> ShortSwitches[] = {
    {"-n", "--dry-run"},
    {"-v", "--verbose"},
    {"-q", "--quiet"},
};

// The long form of a short switch the command takes; the word itself otherwise.
std::string LongForm(const std::string& arg, const std::vector<std::string>& switches) {
    // A short form is rewritten only when the command takes its long form. Otherwise, for example,
    // "-n" stays as it is and is later reported as an unknown option.
    for (const auto& [shortForm, longForm] : ShortSwitches)
        if (arg == shortForm &&
            std::find(switches.begin(), switches.end(), longForm) != switches.end())
            return std::string(longForm);
    return arg;
}

} // namespace

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& withValue,
                         const std::vector<std::string>& switches,
                         const std::vector<std::string>& repeatable) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = LongForm(args[i], switches);
        // A negative number ("-1") is a word, not an option.
        bool number = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        // An argument is a word after "--", when it is empty or a lone "-", when it does not begin
        // with '-', or when it is a negative number.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || number) {
            parsed.Words.push_back(arg);
            continue;
        }
        // The "--" itself is kept neither among the words nor among the options.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.Help = true;
            continue;
        }
        // Giving a switch twice leaves a single entry. A switch written with a value, such as
        // "--yes=1", falls through and is reported unknown unless its name is also listed as
        // taking a value.
        if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
            parsed.Options[arg] = "";
            continue;
        }
        // When there is no '=', find gives npos and the name is the whole argument.
        std::string name = arg.substr(0, arg.find('='));
        const bool listed =
            std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end();
        // Parsing stops at the first unknown name; the words and options read before it are still
        // returned along with Error.
        if (!listed && std::find(withValue.begin(), withValue.end(), name) == withValue.end()) {
            parsed.Error = "unknown option '" + arg + "'";
            return parsed;
        }
        // "--mode=copy" gives "copy", and "--mode=" gives an empty value. Without '=', the next
        // argument is always the value, even one that begins with '-': "--mode --yes" stores
        // "--yes".
        if (name.size() < arg.size()) {
            parsed.Options[name] = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            parsed.Options[name] = args[++i];
        } else {
            parsed.Error = name + " needs a value";
            return parsed;
        }
        // Each value of a repeatable option is appended to Lists in order, while Options keeps
        // only the last one.
        if (listed)
            parsed.Lists[name].push_back(parsed.Options[name]);
    }
    return parsed;
}

std::string AbsoluteFolder(const std::string& text) {
    return platform::AbsolutePath(platform::PathString(text.begin(), text.end()));
}

// When the option is absent or its value is rejected, `mirror` keeps what the caller set.
std::string ReadModeOption(const Arguments& parsed, bool& mirror) {
    auto mode = parsed.Options.find("--mode");
    if (mode == parsed.Options.end())
        return {};
    if (mode->second != "mirror" && mode->second != "copy")
        return "unknown mode '" + mode->second + "': use mirror or copy";
    mirror = mode->second == "mirror";
    return {};
}

std::string ReadCountOption(const Arguments& parsed, const std::string& name, std::int32_t most,
                            const std::string& unit, std::int32_t& count) {
    auto option = parsed.Options.find(name);
    if (option == parsed.Options.end())
        return {};
    // For example, "--days", " of days" and 36500 given "x" produce: "--days takes a whole number
    // of days from 1 to 36500, not 'x'". On any error `count` is left unchanged.
    std::optional<std::int32_t> number = platform::ParseWholeNumber(option->second, 1, most);
    if (!number)
        return name + " takes a whole number" + unit + " from 1 to " + std::to_string(most) +
               ", not '" + option->second + "'";
    count = *number;
    return {};
}

std::optional<int> CheckNoArguments(const std::vector<std::string>& args, Streams streams,
                                    const std::string& command) {
    // No option or switch is accepted, so anything but -h, --help or "--" beginning with '-' ends
    // as an error; words make the command take no arguments.
    Arguments parsed = ParseArguments(args, {});
    std::string usage = "Usage: varnholt-cli " + command + "\n";
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    // std::nullopt tells the caller to go on with the command.
    if (parsed.Error.empty() && parsed.Words.empty())
        return std::nullopt;
    // A parse error is named in preference to the words given, and the usage then follows on Err.
    PrintError(streams, parsed.Error.empty() ? command + " takes no arguments" : parsed.Error);
    streams.Err << usage;
    return ExitUsage;
}

} // namespace varnholt::cli
