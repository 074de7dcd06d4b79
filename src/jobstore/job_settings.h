// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of each job that are no column of the job file, in "jobs.ini" beside it (the
// job file keeps its columns for every program that reads it): one "[job N]" section a job,
// lines of "name = value", read as settings.ini is read (run_settings.h).
//
//     [job 3]
//     keep_days = 30       versions younger than this are kept; 0: no versions
//     keep_versions = 3    the newest versions of each path kept whatever their age
//     hold_files = 50      a run that would replace or delete this many files is held...
//     hold_percent = 25    ...or this share of the backup's files, whichever is more
//
// A job without a section, or a name left out, takes the default.

#include "sync/backup_run.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt {

struct JobSettings {
    KeepRule Keep;
    HoldRule Hold;
    bool operator==(const JobSettings&) const = default;
};

// The file beside the job file at jobFilePath.
std::string JobSettingsPath(const std::string& jobFilePath);
// The settings of the job; a line that cannot be used is told in `refusals` (may be null) and
// leaves its setting at the default.
JobSettings ReadJobSettings(const std::string& jobFilePath, std::int32_t id,
                            std::vector<std::string>* refusals = nullptr);
// Writes the job's section anew, the other jobs' sections kept as they are; the file is
// replaced whole, never left half written.
std::error_code WriteJobSettings(const std::string& jobFilePath, std::int32_t id,
                                 const JobSettings& settings);
// Removes the job's section (a job removed).
std::error_code ForgetJobSettings(const std::string& jobFilePath, std::int32_t id);

} // namespace varnholt
