// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long the version store of a target keeps the old files it was given.

#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt {

using platform::PathString;
using platform::UtcTime;

inline constexpr int DefaultKeepDays = 30;
inline constexpr int DefaultKeepVersions = 3;

// Keeping versions for 0 days keeps none at all, the newest ones included: a job set so moves
// nothing aside and its runs delete and replace backup files as they always did.
inline bool KeepsVersions(int keepDays) {
    return keepDays > 0;
}

struct PruneOutcome {
    std::int64_t PrunedVersions = 0;
    std::int64_t RemovedRuns = 0;
    std::int64_t RemovedBytes = 0; // of the versions and manifests removed
    // The first failure; what could not be removed stays for the next prune.
    std::error_code Error;
};

// Removes the versions of the target's store that are no longer kept: a version is kept while
// its run is younger than keepDays days at `now`, and the newest keepVersions versions of each
// path are kept whatever their age. A run older than keepDays that keeps no version any more
// goes with its manifest (what it recorded of new files with it: a restore is exact back to
// the oldest run kept). A run that keeps some versions keeps its whole manifest: the lines of
// the versions pruned read as steps that never happened. Run between runs, never during one.
// While every run is younger than keepDays, nothing is read but the names of the runs.
PruneOutcome PruneVersions(const PathString& target, const UtcTime& now, int keepDays,
                           int keepVersions);

} // namespace varnholt
