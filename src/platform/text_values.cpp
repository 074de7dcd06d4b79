// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_values.h"

#include <algorithm>

namespace varnholt::platform {

std::string_view WithoutBlanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameWordIgnoringCase(std::string_view one, std::string_view other) {
    // Only ASCII A to Z are lowered, so any other byte, UTF-8 included, must match exactly; with
    // both ends given, std::equal also gives false for texts of different length.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [&](char a, char b) { return lower(a) == lower(b); });
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text, std::int32_t least,
                                             std::int32_t most) {
    // Nine digits at most keep the value below 1,000,000,000, so number * 10 + digit never
    // overflows int32; a sign, blank or empty text gives nothing.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int32_t number = 0;
    for (char c : text)
        number = number * 10 + (c - '0');
    // Leading zeros pass: "0500" with least 1 and most 999 gives 500.
    if (number < least || number > most)
        return std::nullopt;
    return number;
}

} // namespace varnholt::platform
