// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/exclude_options.h"

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "sync/run_log.h"

namespace varnholt::cli {

std::string PatternsRefusal(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        // An empty pattern gets its own fault and skips PatternFault, so the '#' check below only
        // sees non-empty patterns, where front() is valid.
        std::string fault = pattern.empty() ? "it is empty" : PatternFault(pattern);
        if (fault.empty() && pattern.front() == '#')
            fault = "a line that begins with # is a comment (\\# for a name that begins so)";
        if (!fault.empty())
            return "'" + pattern + "' is no pattern: " + fault;
    }
    return {};
}

std::string ReadRunExcludes(const Arguments& parsed, ExcludeRules& rules,
                            std::vector<std::string>& warnings) {
    std::string text;
    auto files = parsed.Lists.find(ExcludeFromOption);
    if (files != parsed.Lists.end())
        for (const std::string& file : files->second) {
            std::string content;
            if (std::error_code error = platform::ReadWholeFile(AbsoluteFolder(file), content))
                return "cannot read the patterns of " + file + ": " + ReasonText(error);
            // Three leading bytes are dropped before the lines are parsed, so they do not become
            // part of the file's first pattern.
            if (content.starts_with("\xEF\xBB\xBF"))
                content.erase(0, 3);
            // Its own lines are told with its own line numbers.
            PatternList checked(content, file, &warnings);
            // The newline keeps a file whose last line lacks one from joining that line to the
            // next file's first line or to the first --exclude.
            text += content + "\n";
        }
    auto given = parsed.Lists.find(ExcludeOption);
    if (given != parsed.Lists.end()) {
        // Unlike file lines, which are warned of and passed over, one bad --exclude refuses the
        // whole command line.
        if (std::string refusal = PatternsRefusal(given->second); !refusal.empty())
            return refusal;
        for (const std::string& pattern : given->second)
            text += pattern + "\n";
    }
    // All the text is parsed once more without a file name or warnings, because the file lines
    // were already checked above under their own names.
    rules.Patterns = PatternList(text, "");
    rules.DeleteExcluded = parsed.Options.contains(DeleteExcludedSwitch);
    return {};
}

std::string ExcludedLine(const PathString& path, const PathString& sourceFolder) {
    // When PathBelow yields an empty path, the full path is printed instead.
    const PathString below = platform::PathBelow(sourceFolder, path);
    return "excluded " + platform::PathToText(below.empty() ? path : below);
}

} // namespace varnholt::cli
