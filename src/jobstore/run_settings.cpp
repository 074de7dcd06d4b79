#include "jobstore/run_settings.h"

#include "platform/file_system.h"
#include "platform/text_values.h"
#include "sync/copies_in_flight.h"
#include "sync/run_log.h"

#include <algorithm>
#include <string_view>

namespace varnholt {
namespace {

using platform::ParseWholeNumber;
using platform::SameWordIgnoringCase;
using platform::WithoutBlanks;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view TransfersName = "transfers";

// The line without its comment: from a "#" or ";" at its start or after a blank. One that
// stands inside a value ("a#b") is part of it.
std::string_view WithoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((line[i] == '#' || line[i] == ';') &&
            (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// Why a value refused as a number of transfers is not one: a number out of range is told
// apart from what is no number at all.
std::string WhyNotTransfers(std::string_view value) {
    if (value.empty())
        return "no value";
    std::string_view digits = value.front() == '-' ? value.substr(1) : value;
    if (!digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "out of range 1 to " + std::to_string(MaxTransfers);
    return "not a whole number";
}

// Takes one line into the settings; gives why it cannot be used, or "" for a line that was
// used or holds nothing to use (a blank line, a comment, a section).
std::string ReadSettingsLine(std::string_view line, RunSettings& settings) {
    line = WithoutBlanks(WithoutComment(WithoutBlanks(line)));
    if (line.empty() || (line.front() == '[' && line.back() == ']'))
        return {};
    const std::string quoted = "\"" + std::string(line) + "\" is not used: ";
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return quoted + "no \"name = value\" line";
    const std::string_view name = WithoutBlanks(line.substr(0, equals));
    const std::string_view value = WithoutBlanks(line.substr(equals + 1));
    if (!SameWordIgnoringCase(name, TransfersName))
        return quoted + "no setting has this name (known: " + std::string(TransfersName) + ")";
    const std::optional<std::int32_t> transfers = ParseWholeNumber(value, 1, MaxTransfers);
    settings.Transfers = transfers.value_or(0);
    if (transfers)
        return {};
    return quoted + WhyNotTransfers(value) + "; " + std::string(TransfersName) +
           " takes its default";
}

} // namespace

std::string RunSettingsPath(const std::string& jobFilePath) {
    const std::size_t slash = jobFilePath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : jobFilePath.substr(0, slash + 1)) +
           "settings.ini";
}

RunSettings ReadRunSettings(const std::string& jobFilePath) {
    RunSettings settings;
    const std::string path = RunSettingsPath(jobFilePath);
    std::string text;
    if (std::error_code error = platform::ReadWholeFile(path, text)) {
        // Most users have no settings file; one that is there but cannot be read is told.
        if (platform::KindOf(error) != platform::FailureKind::NotFound)
            settings.Refusals.push_back(path + " cannot be read: " + ReasonText(error) +
                                        "; every setting takes its default");
        return settings;
    }
    std::string_view rest = text;
    if (rest.starts_with(ByteOrderMark))
        rest.remove_prefix(ByteOrderMark.size());
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (std::string why = ReadSettingsLine(line, settings); !why.empty())
            settings.Refusals.push_back(path + " line " + std::to_string(number) + ": " + why);
    }
    return settings;
}

} // namespace varnholt
