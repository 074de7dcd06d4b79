// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_line.h"

#include <cstdio>

namespace varnholt::cli {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`, or 0 where none begins.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // A lead byte alone fixes the length; for some leads the second byte's range is narrowed
    // below, so a two-byte-sized value spelled in three bytes or a code point above U+10FFFF is
    // refused.
    unsigned char least = 0x80, most = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 the second byte must be 0xA0 or more, since anything lower encodes a value
        // that fits in two bytes.
        least = lead == 0xE0 ? 0xA0 : 0x80;
        most = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be 0x90 or more for the same reason, and after 0xF4 at
        // most 0x8F, which keeps the value at or below U+10FFFF.
        least = lead == 0xF0 ? 0x90 : 0x80;
        most = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    // A sequence cut off by the end of the text is not valid, so its lead byte is escaped alone
    // and the bytes after it are read afresh.
    if (text.size() < length || byte(1) < least || byte(1) > most)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

std::string Escape(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", value);
    return text;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c == '"' || c == '\\')
                json.append(1, '\\').append(1, static_cast<char>(c));
            else if (c == '\n')
                json += "\\n";
            else if (c == '\r')
                json += "\\r";
            else if (c == '\t')
                json += "\\t";
            else if (c < 0x20 || c == 0x7F)
                json += Escape(c);
            else
                json += static_cast<char>(c);
            ++i;
            continue;
        }
        if (std::size_t length = Utf8SequenceLength(text.substr(i))) {
            json.append(text.substr(i, length));
            i += length;
        } else {
            json += Escape(0xDC00 + c);
            ++i;
        }
    }
    return json + "\"";
}

JsonLine& JsonLine::Member(std::string_view name, std::string_view value) {
    // Fields starts as "{", so a size above 1 means a member is already there and this one needs a
    // comma before it.
    if (Fields.size() > 1)
        Fields += ",";
    // The value goes in unchanged, so the callers hand it over already as JSON text: a quoted
    // string, a number or true/false.
    Fields.append(JsonString(name)).append(":").append(value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view name, std::string_view text) {
    return Member(name, JsonString(text));
}

JsonLine& JsonLine::Add(std::string_view name, std::int64_t number) {
    return Member(name, std::to_string(number));
}

JsonLine& JsonLine::Add(std::string_view name, bool value) {
    return Member(name, value ? "true" : "false");
}

} // namespace varnholt::cli
