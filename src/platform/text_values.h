// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values read from text that a person wrote: a command line, a settings file, a desktop entry.

#include <cstdint>
#include <optional>
#include <string_view>

namespace varnholt::platform {

// The text without the blanks (spaces, tabs, a CR left by a CR LF line end) at either end.
std::string_view WithoutBlanks(std::string_view text);

// True when the two texts are the same word, ASCII letters compared without their case.
bool SameWordIgnoringCase(std::string_view one, std::string_view other);

// A whole number from `least` to `most`, in decimal digits alone; nothing for any other text.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text, std::int32_t least,
                                             std::int32_t most);

} // namespace varnholt::platform
