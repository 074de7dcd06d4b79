#pragma once

// The settings of the scheduled runs that are no column of a job, in "settings.ini" beside the
// job file: lines of "name=value". A name it does not know, a value it cannot read and a file
// that is not there leave the setting as the program chooses.
//
//     transfers=8    how many files a run copies at once, 1 to 64

#include <string>

namespace varnholt {

struct RunSettings {
    int Transfers = 0; // 0: as the target's kind has it
};

// The settings file beside the job file at jobFilePath.
std::string RunSettingsPath(const std::string& jobFilePath);
RunSettings ReadRunSettings(const std::string& jobFilePath);

} // namespace varnholt
