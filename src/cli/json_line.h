// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One JSON object on one line, as varnholt-cli's --json prints each record. Text values are the
// program's own bytes: valid UTF-8 goes out as it is (a quote, a backslash and the control
// characters escaped), and each byte that is no part of valid UTF-8 goes out as the escape
// "\udcXX", XX its value (0x80 to 0xff): the lone low surrogate U+DC00 + byte, as Python's
// "surrogateescape" error handler writes it. No valid UTF-8 text holds a surrogate, so a
// reader gets every path back byte for byte by undoing just those escapes
// (json.loads(line)["path"].encode("utf-8", "surrogateescape") in Python).

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::cli {

// The text as a JSON string, quotes included.
std::string JsonString(std::string_view text);

class JsonLine {
public:
    JsonLine& Add(std::string_view name, std::string_view text);
    JsonLine& Add(std::string_view name, const char* text) {
        return Add(name, std::string_view(text));
    }
    JsonLine& Add(std::string_view name, const std::string& text) {
        return Add(name, std::string_view(text));
    }
    JsonLine& Add(std::string_view name, std::int64_t number);
    JsonLine& Add(std::string_view name, std::int32_t number) {
        return Add(name, static_cast<std::int64_t>(number));
    }
    JsonLine& Add(std::string_view name, bool value);
    // The object with its line end.
    std::string Text() const { return Fields + "}\n"; }

private:
    JsonLine& Member(std::string_view name, std::string_view value);
    std::string Fields = "{";
};

} // namespace varnholt::cli
