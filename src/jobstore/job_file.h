// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text form of the job file: one header line of column titles, then one line per job,
// every line ending in CR LF. Values stand between double quotes (a quote inside doubled),
// an empty field is written as nothing, and texts carry "%" escapes so that no line holds a
// raw line break. ParseJobFile (job_file_parser.h) reads it, TDmConfig's SaveBackups writes it.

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

// CR, LF and NUL end a line.
bool IsLineEndByte(char c);

// The lines of the file. A line ends at CR LF, or at a CR, LF or NUL of its own: the file is
// read alike whether an editor saved it with Windows, Unix or old Mac line ends. A last line
// that reaches the end of the file without a line end is given too; whether it is whole is
// the loader's question.
std::vector<std::string> SplitLines(std::string_view bytes);
// The fields of one line; an empty field (no character, no quote) is nullopt, a quoted empty
// one an empty text. A comma at the end of the line ends the last field.
std::vector<std::optional<std::string>> SplitFields(std::string_view line);

// Whether a last line that reaches the end of the file without a line end is whole: its quotes
// are closed and it has at least `columns` fields. A save cut short stops anywhere in a line.
bool IsWholeLine(std::string_view line, std::size_t columns);

// The job file, <application-data folder>/zan/Varnholt/backups.csv.
std::string JobFilePath();

// The header line and the line of one job, without their CR LF. Date-times are written in
// ISO 8601 (FormatFileDateTime), whatever the locale.
std::string HeaderLine();
std::string JobLine(const JobRecord& job);
// The lines of the job file that holds these jobs, each with its CR LF: the header line, then
// the line of each job.
std::vector<std::string> JobFileLines(const std::vector<JobRecord>& jobs);

} // namespace varnholt
