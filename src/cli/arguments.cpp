#include "cli/arguments.h"

#include "platform/file_system.h"

#include <algorithm>

namespace varnholt::cli {

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& withValue,
                         const std::vector<std::string>& switches) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A negative number ("-1") is a word, not an option.
        bool number = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || number) {
            parsed.Words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.Help = true;
            continue;
        }
        if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
            parsed.Options[arg] = "";
            continue;
        }
        std::string name = arg.substr(0, arg.find('='));
        if (std::find(withValue.begin(), withValue.end(), name) == withValue.end()) {
            parsed.Error = "unknown option '" + arg + "'";
            return parsed;
        }
        if (name.size() < arg.size()) {
            parsed.Options[name] = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            parsed.Options[name] = args[++i];
        } else {
            parsed.Error = name + " needs a value";
            return parsed;
        }
    }
    return parsed;
}

std::string AbsoluteFolder(const std::string& text) {
    return platform::AbsolutePath(platform::PathString(text.begin(), text.end()));
}

std::optional<bool> ParseMirrorMode(const std::string& text) {
    if (text == "mirror")
        return true;
    if (text == "copy")
        return false;
    return std::nullopt;
}

std::optional<std::int32_t> ParseIntervalDays(const std::string& text) {
    return platform::ParseWholeNumber(text, 1, MaxIntervalDays);
}

std::optional<int> CheckNoArguments(const std::vector<std::string>& args, Streams streams,
                                    const std::string& command) {
    Arguments parsed = ParseArguments(args, {});
    std::string usage = "Usage: varnholt-cli " + command + "\n";
    if (parsed.Help) {
        streams.Out << usage;
        return ExitOk;
    }
    if (parsed.Error.empty() && parsed.Words.empty())
        return std::nullopt;
    PrintError(streams, parsed.Error.empty() ? command + " takes no arguments" : parsed.Error);
    streams.Err << usage;
    return ExitUsage;
}

} // namespace varnholt::cli
