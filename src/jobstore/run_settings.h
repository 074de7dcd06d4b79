#pragma once

// The settings of the scheduled runs that are no column of a job, in "settings.ini" beside the
// job file, read as people write INI files: lines of "name = value", names in any letter case,
// "#" and ";" comment lines and comments after a value (" # ..." or " ; ..."), blanks around
// the name and the value, CR LF or LF line ends, a UTF-8 byte order mark and "[section]" lines
// (any section; they change nothing). When a name is given twice, the later line decides.
//
//     transfers=8    how many files a run copies at once, 1 to 64
//
// A line that cannot be used (a name it does not know, a value it cannot read, a line that is
// no "name = value") is told, with the file, its line number and why; the setting it would
// have set takes its default. A file that is not there leaves every setting at its default.

#include <string>
#include <vector>

namespace varnholt {

struct RunSettings {
    int Transfers = 0; // 0: as the target's kind has it
    // One sentence for each line that was not used, and for a file that could not be read.
    std::vector<std::string> Refusals;
};

// The settings file beside the job file at jobFilePath.
std::string RunSettingsPath(const std::string& jobFilePath);
RunSettings ReadRunSettings(const std::string& jobFilePath);

} // namespace varnholt
