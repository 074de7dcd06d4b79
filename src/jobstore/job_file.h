#pragma once

// The text form of the job file: one header line of column titles, then one line per job,
// every line ending in CR LF. Values stand between double quotes (a quote inside doubled),
// an empty field is written as nothing, and texts carry "%" escapes so that no line holds a
// raw line break. TDmConfig's LoadBackups and SaveBackups read and write it.

#include "jobstore/job_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// "%" -> "%%", CR -> "%c", LF -> "%n", NUL -> "%0".
std::string EscapeText(std::string_view text);
// The reverse; a "%" at the very end is dropped, and "%" before any other character stands
// for that character.
std::string UnescapeText(std::string_view text);

// The lines of the file. A line ends at CR, LF or NUL, and one more of these three right
// after it belongs to the same line end. A line counts only when at least one byte follows
// the first byte of its line end, so a last line cut off before its CR LF is left out.
std::vector<std::string> SplitLines(std::string_view bytes);
// The fields of one line; an empty field (no character, no quote) is nullopt, a quoted empty
// one an empty text. A comma at the end of the line ends the last field.
std::vector<std::optional<std::string>> SplitFields(std::string_view line);

// The job file, <application-data folder>/zan/Varnholt/backups.csv.
std::string JobFilePath();

// The header line and the line of one job, without their CR LF.
std::string HeaderLine();
std::string JobLine(const TJobRecord& job, const platform::DateTimeFormats& formats);

} // namespace varnholt
