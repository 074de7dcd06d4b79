// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/line_escape.h"

namespace varnholt {

// Each character is escaped on its own, so "a", LF, "b" becomes a\nb and UnescapeLine reads it
// back unchanged.
std::string EscapeLine(std::string_view value) {
    std::string text;
    for (char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += c;
    }
    return text;
}

std::string UnescapeLine(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the end has nothing after it and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            value += text[i];
            continue;
        }
        const char next = text[++i];
        // Any other escaped character stands for itself; \x gives x.
        value += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return value;
}

} // namespace varnholt
