// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One backup job as a value: the eight fields of a job record, each empty or holding a value of
// its kind, the codes that Status and Mode take, and the test whether the job is due.

#include "jobstore/job_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnholt {

// Status of a job that is not running: a new job, or one whose run was written back.
inline constexpr std::string_view StatusIdle = " ";
// Status of a job that the backup thread has started. A run cut short keeps it, also in the
// job file, and the first pass after the next start begins at that job.
inline constexpr std::string_view StatusRunning = "R";
// A job with no Status (null) was forced by the user: it runs at the next pass.

// Mode of a job whose target follows its source: what the source lacks is deleted.
inline constexpr std::string_view ModeMirror = "M";
// Mode of a job that copies new and changed files and deletes nothing.
inline constexpr std::string_view ModeCopy = "C";

// A job's last update may lie this far ahead (a clock set back) before the job counts as due.
inline constexpr int FutureLimitHours = 72;

struct Job {
    std::optional<std::int32_t> ID;
    std::optional<std::string> Status;
    std::optional<std::string> Mode;
    std::optional<std::int32_t> Interval; // in days
    std::optional<std::string> Source;
    std::optional<std::string> Target;
    std::optional<double> LastUpdate; // the end of the last successful run, local time
    std::string Log;                  // empty: no log
};

// The job that a record of the table holds.
Job JobOf(const JobRecord& record);

// Whether the job is due at `now`: it never ran, or its last update lies more than 72 hours
// after now, or more than Interval days before it. An empty Interval counts as 0; a negative
// one asks for a last update that far ahead.
bool IsJobDue(const Job& job, double now);

} // namespace varnholt
