// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading the text of the job file: the lines as they come (CR LF, LF or CR), the columns by
// their titles, each value into its field. No file and no table is touched: TDmConfig's
// LoadBackups reads the bytes and appends what this gives to the table.

#include "jobstore/job_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

// A value that could not be read: reading stopped there.
struct JobFileError {
    std::string Text;     // as the user is shown it
    std::size_t Line = 0; // counted from 0
};

// A last update that could not be read as a date-time: its job is kept as one that never ran.
struct UnreadDate {
    std::string Text;
    std::size_t Line = 0;   // counted from 0
    bool Ambiguous = false; // it reads as more than one moment in the known locales' forms
};

// What a job file holds, as far as it could be read.
struct ParsedJobFile {
    // The jobs in file order. A job whose line holds a value that cannot be read keeps the
    // fields before that value, or is left out when it has none.
    std::vector<JobRecord> Jobs;
    // The line of each job, counted from 0.
    std::vector<std::size_t> JobLines;
    // The highest ID that a job line holds, read or not, so that no number of a job in the
    // file is given out again.
    std::optional<std::int32_t> HighestID;
    // A last line that a save cut short in the middle: left out.
    std::optional<std::size_t> CutOffLine;
    // The value that ended the reading; the jobs after it are not read.
    std::optional<JobFileError> Error;
    // Dates that could not be read, in file order. They end no reading: the job stays, with
    // no last update, and so runs at the next check rather than never.
    std::vector<UnreadDate> UnreadDates;
};

// The jobs of the bytes of a job file. Date-times are read as ParseFileDateTime reads them,
// `formats` being the current locale's.
ParsedJobFile ParseJobFile(std::string_view bytes, const platform::DateTimeFormats& formats);

} // namespace varnholt
