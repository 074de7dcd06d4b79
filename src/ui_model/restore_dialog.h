// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The restore dialog, decided without a toolkit (its texts are in window_texts.h): the runs of
// a job's store to choose from, newest first, and the restore of the backup as it was before
// the chosen run into a folder of the user's choice.

#include "platform/local_time.h"
#include "sync/version_listing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnholt::ui_model {

struct RunChoice {
    UtcTime Time; // the run's own time: the restore brings back the state just before it
    std::string Text;
};

// The runs newest first, each with its local time in these formats and its counts.
std::vector<RunChoice> RunChoicesOf(const std::vector<RunSummary>& runs,
                                    const platform::DateTimeFormats& formats);

// What the dialog works on: the job, its target and its runs.
struct RestoreSubject {
    std::int32_t JobId = 0;
    std::string Target;
    std::vector<RunChoice> Runs;
};

struct RestoreResult {
    bool Ok = false;
    std::string Text; // what the user is told: files restored, failures
};

// Rebuilds in `destination` the backup in `target` as it was at `time`; refuses a missing
// destination, and the target itself and anything in it or holding it.
RestoreResult RestoreInto(const std::string& target, const UtcTime& time,
                          const std::string& destination);

} // namespace varnholt::ui_model
