// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of the scheduled runs that are no column of a job, in "settings.ini" beside the
// job file, read as people write INI files: lines of "name = value", names in any letter case,
// "#" and ";" comment lines and comments after a value (" # ..." or " ; ..."), blanks around
// the name and the value, CR LF or LF line ends, a UTF-8 byte order mark and "[section]" lines
// (any section; they change nothing). When a name is given twice, the later line decides.
//
//     transfers=8    how many files a run copies at once, 1 to 64
//     on_failure=notify-send "Backup failed"
//                    a program started when a scheduled run fails, with its arguments split
//                    as a command line is (util/command_words.h), never through a shell; it
//                    finds the job's ID and the first reason in VARNHOLT_JOB_ID and
//                    VARNHOLT_REASON
//
// A line that cannot be used (a name it does not know, a value it cannot read, a line that is
// no "name = value") is told, with the file, its line number and why; the setting it would
// have set takes its default. A file that is not there leaves every setting at its default.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// What every INI file of ours shares with settings.ini in how it is read.
namespace ini {

// The text of the file at path into `text`; false when there is none. A file that is there but
// cannot be read is told in `refusals`.
bool ReadFile(const std::string& path, std::string& text, std::vector<std::string>& refusals);
// Each line of the text with its number from 1, without its comment and the blanks around it;
// a byte order mark at the start is passed over.
void ForEachLine(std::string_view text,
                 const std::function<void(std::size_t number, std::string_view line)>& each);
// The name between the brackets of a "[section]" line, without blanks around it; nothing for
// any other line.
std::optional<std::string_view> SectionOf(std::string_view line);
// Splits a "name = value" line; false for a line without "=".
bool SplitSetting(std::string_view line, std::string_view& name, std::string_view& value);
// The value as a whole number from least to most; nothing when it is none, with why in `why`.
std::optional<std::int32_t> ReadNumber(std::string_view value, std::int32_t least,
                                       std::int32_t most, std::string& why);

} // namespace ini

struct RunSettings {
    int Transfers = 0;     // 0: as the target's kind has it
    std::string OnFailure; // empty: nothing is started
    // One sentence for each line that was not used, and for a file that could not be read.
    std::vector<std::string> Refusals;
};

// The file or folder of that name beside the job file at jobFilePath.
std::string BesideJobFile(const std::string& jobFilePath, const std::string& name);
// The settings file beside the job file at jobFilePath.
std::string RunSettingsPath(const std::string& jobFilePath);
RunSettings ReadRunSettings(const std::string& jobFilePath);

} // namespace varnholt
