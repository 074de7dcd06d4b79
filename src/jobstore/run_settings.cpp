// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/run_settings.h"

#include "platform/file_system.h"
#include "platform/text_values.h"
#include "sync/copies_in_flight.h"
#include "sync/run_log.h"

#include <algorithm>
#include <string_view>

namespace varnholt {
namespace ini {
namespace {

using platform::WithoutBlanks;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The line without its comment: from a "#" or ";" at its start or after a blank. One that
// stands inside a value ("a#b") is part of it.
std::string_view WithoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((line[i] == '#' || line[i] == ';') &&
            (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// Why a value refused as a number is not one: a number out of range is told apart from what
// is no number at all.
std::string WhyNotNumber(std::string_view value, std::int32_t least, std::int32_t most) {
    if (value.empty())
        return "no value";
    std::string_view digits = value.front() == '-' ? value.substr(1) : value;
    if (!digits.empty() &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "out of range " + std::to_string(least) + " to " + std::to_string(most);
    return "not a whole number";
}

} // namespace

bool ReadFile(const std::string& path, std::string& text, std::vector<std::string>& refusals) {
    if (std::error_code error = platform::ReadWholeFile(path, text)) {
        // Most users have no such file; one that is there but cannot be read is told.
        if (platform::KindOf(error) != platform::FailureKind::NotFound)
            refusals.push_back(path + " cannot be read: " + ReasonText(error) +
                               "; every setting takes its default");
        return false;
    }
    return true;
}

void ForEachLine(std::string_view text,
                 const std::function<void(std::size_t number, std::string_view line)>& each) {
    if (text.starts_with(ByteOrderMark))
        text.remove_prefix(ByteOrderMark.size());
    for (std::size_t number = 1; !text.empty(); ++number) {
        const std::size_t end = text.find('\n');
        each(number, WithoutBlanks(WithoutComment(WithoutBlanks(text.substr(0, end)))));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
}

std::optional<std::string_view> SectionOf(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return WithoutBlanks(line.substr(1, line.size() - 2));
}

bool SplitSetting(std::string_view line, std::string_view& name, std::string_view& value) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    name = WithoutBlanks(line.substr(0, equals));
    value = WithoutBlanks(line.substr(equals + 1));
    return true;
}

std::optional<std::int32_t> ReadNumber(std::string_view value, std::int32_t least,
                                       std::int32_t most, std::string& why) {
    std::optional<std::int32_t> number = platform::ParseWholeNumber(value, least, most);
    if (!number)
        why = WhyNotNumber(value, least, most);
    return number;
}

} // namespace ini

namespace {

using platform::SameWordIgnoringCase;

constexpr std::string_view TransfersName = "transfers";
constexpr std::string_view OnFailureName = "on_failure";

// Takes one line into the settings; gives why it cannot be used, or "" for a line that was
// used or holds nothing to use (a blank line, a comment, a section).
std::string ReadSettingsLine(std::string_view line, RunSettings& settings) {
    if (line.empty() || ini::SectionOf(line))
        return {};
    const std::string quoted = "\"" + std::string(line) + "\" is not used: ";
    std::string_view name;
    std::string_view value;
    if (!ini::SplitSetting(line, name, value))
        return quoted + "no \"name = value\" line";
    if (SameWordIgnoringCase(name, OnFailureName)) {
        settings.OnFailure = std::string(value);
        return {};
    }
    if (!SameWordIgnoringCase(name, TransfersName))
        return quoted + "no setting has this name (known: " + std::string(TransfersName) + ", " +
               std::string(OnFailureName) + ")";
    std::string why;
    const std::optional<std::int32_t> transfers = ini::ReadNumber(value, 1, MaxTransfers, why);
    settings.Transfers = transfers.value_or(0);
    if (transfers)
        return {};
    return quoted + why + "; " + std::string(TransfersName) + " takes its default";
}

} // namespace

std::string BesideJobFile(const std::string& jobFilePath, const std::string& name) {
    const std::size_t slash = jobFilePath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : jobFilePath.substr(0, slash + 1)) + name;
}

std::string RunSettingsPath(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "settings.ini");
}

RunSettings ReadRunSettings(const std::string& jobFilePath) {
    RunSettings settings;
    const std::string path = RunSettingsPath(jobFilePath);
    std::string text;
    if (!ini::ReadFile(path, text, settings.Refusals))
        return settings;
    ini::ForEachLine(text, [&](std::size_t number, std::string_view line) {
        if (std::string why = ReadSettingsLine(line, settings); !why.empty())
            settings.Refusals.push_back(path + " line " + std::to_string(number) + ": " + why);
    });
    return settings;
}

} // namespace varnholt
