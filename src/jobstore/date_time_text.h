#pragma once

// The text forms of the job table's numbers and date-times: what the job file holds and what
// a field reads as text.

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

// A whole decimal number: an optional sign and digits, blanks around it allowed; false for
// anything else or a number beyond 32 bits.
bool ParseInteger(std::string_view text, std::int32_t& value);

} // namespace varnholt
