#pragma once

// A value kept on one line of a small text file of ours (a path, a reason) may hold a line
// end: line ends and the backslash that tells them are written escaped, and read back as they
// were.

#include <string>
#include <string_view>

namespace varnholt {

// "\" as "\\", CR as "\r", LF as "\n"; everything else as it is.
std::string EscapeLine(std::string_view value);
// The value back; a backslash before any other character, or at the end, stands for itself
// (before another character it is dropped, as it escaped that character).
std::string UnescapeLine(std::string_view text);

} // namespace varnholt
