// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text forms of the job table's numbers and date-times: what the job file holds and what
// a field reads as text. Fields show date-times in the user's regional formats; the job file
// holds them in one form that reads back the same under every locale.

#include "platform/local_time.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt {

// The date in the short-date format and, unless the time of day is exactly midnight (to the
// millisecond), one blank and the time in the long-time format. Fractions of a second are
// not written.
std::string FormatDateTime(double value, const platform::DateTimeFormats& formats);

// Reads a date, optionally followed by blanks and a time, in the given formats; failing that,
// in ISO 8601 ("2024-12-11 19:53:02", a "T" for the blank, seconds and their fraction
// optional). Leading and trailing blanks are allowed. False when the text names no moment.
bool ParseDateTime(std::string_view text, const platform::DateTimeFormats& formats, double& value);

// A date-time as the job file holds it: ISO 8601 local time, "2026-12-13T19:04:16", the date
// alone at exactly midnight. Fractions of a second are not written.
std::string FormatFileDateTime(double value);

enum class FileDateReading { Read, Ambiguous, Unreadable };

// Reads a date-time of the job file. ISO 8601 first, as it is written; then the forms older
// versions wrote, a locale's short date and long time: in the given formats (the current
// locale's) first, as the file was most likely written under the same locale; failing that,
// in the formats of the other locales known here, taken only when every one that reads the
// text reads the same moment ("03/04/2026" is 3 April in France and 4 March in the United
// States: Ambiguous).
FileDateReading ParseFileDateTime(std::string_view text, const platform::DateTimeFormats& formats,
                                  double& value);

// A whole decimal number: an optional sign and digits, blanks around it allowed; false for
// anything else or a number beyond 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& value);

} // namespace varnholt
