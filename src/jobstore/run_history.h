// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The last runs of each job, newest first, in "<ID>.runs" in the outcomes folder beside the job
// file (last_outcome.h): when each run began, what it came to (its outcome's lines) and its
// log, so that `varnholt-cli log ID --run N` can show any of them. A record begins with a
// "run" line:
//
//     run
//     started=2026-12-13 18:40:00
//     ended=2026-12-13 18:46:02
//     result=failed
//     checked=22000 ...               the rest of the outcome's lines
//     log=cannot read /a/x: Permission denied\r\n-1 ||| /a/ ||| /b/
//
// The log keeps its line ends escaped (util/line_escape.h), so that it stays one line. The file
// stays small: it keeps RunHistoryDepth runs, and of each log its first RunHistoryLogBytes
// bytes, cut at a line end, with a line that tells how much was left out.

#include "jobstore/last_outcome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt {

inline constexpr std::size_t RunHistoryDepth = 10;
inline constexpr std::size_t RunHistoryLogBytes = 32 * 1024;

struct RunRecord {
    double Started = 0; // the local date-time the run began
    LastOutcome Outcome;
    std::string Log;
    bool operator==(const RunRecord&) const = default;
};

// The job's kept runs, newest first; a record that cannot be read is passed over, and a file
// that is not there is no runs.
std::vector<RunRecord> ReadRunHistory(const std::string& jobFilePath, std::int32_t id);
// Puts the run in front of the kept ones, its log cut to the bound, and keeps the newest
// RunHistoryDepth; written whole or not at all.
std::error_code AddToRunHistory(const std::string& jobFilePath, std::int32_t id,
                                const RunRecord& run);
// The job's runs go (the job was removed); none kept is no failure.
std::error_code ForgetRunHistory(const std::string& jobFilePath, std::int32_t id);

} // namespace varnholt
