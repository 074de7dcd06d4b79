// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A value kept on one line of a small text file of ours (a path, a reason) may hold a line
// end: line ends and the backslash that tells them are written escaped, and read back as they
// were.

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace varnholt {

// Gives each line of the text to `take`, without its LF or CR LF; false from `take` stops.
template <typename Take> void ForEachLine(std::string_view text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!take(line))
            return;
        start = end + 1;
    }
}

// The whole text as a number of ours (written by this program, not typed by a person): false,
// and `value` unchanged or partly read, where anything but the number is there.
template <typename Number> bool ReadStoredNumber(std::string_view text, Number& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// "\" as "\\", CR as "\r", LF as "\n"; everything else as it is.
std::string EscapeLine(std::string_view value);
// The value back; a backslash before any other character, or at the end, stands for itself
// (before another character it is dropped, as it escaped that character).
std::string UnescapeLine(std::string_view text);

} // namespace varnholt
