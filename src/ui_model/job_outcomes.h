// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window knows of each job's last run: whether it failed, when and why, and what the
// backup thread kept of it beside the job file (jobstore/last_outcome.h), so that a failed job
// stays visible after its notification has gone and after a restart: its row is marked, the
// status text and the tray icon name the last failure until that job runs again.

#include "jobstore/last_outcome.h"
#include "platform/local_time.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

struct JobOutcome {
    bool Failed = false;
    double When = 0;    // the local date and time the run ended
    std::string Reason; // the first line that says why a failed run failed
    // What the backup thread kept of the run, when it was read from there.
    std::optional<LastOutcome> Kept = std::nullopt;
};

// Whether a failure is news to tell: the job did not fail before, or fails now for another
// reason. A job that stays broken the same way is told once, not at every check.
bool NotifiesFailure(const JobOutcome* before, const JobOutcome& now);

class JobOutcomes {
public:
    // A run has ended, with its log; a failed one becomes the last failure.
    void Record(std::int32_t id, bool ok, std::string_view log, double when);
    // Takes in the outcome kept beside the job file; one that was taken before changes
    // nothing. True when it is a failure to tell (NotifiesFailure).
    bool Take(std::int32_t id, const LastOutcome& kept);
    // The job runs again: its failure is no longer the news, though its row keeps the mark
    // until the run ends.
    void Started(std::int32_t id);
    // The job's run has ended and its outcome is known: a failure is the news again, also where
    // the start of that run was told after its outcome had been read.
    void Ended(std::int32_t id);
    // Forgets the jobs that are no longer in the list.
    void KeepOnly(const std::vector<std::int32_t>& ids);

    const JobOutcome* Of(std::int32_t id) const;
    // The job whose failure the status text and the tray name, if any.
    std::optional<std::int32_t> LastFailure() const { return LastFailed; }

private:
    std::map<std::int32_t, JobOutcome> Outcomes;
    std::optional<std::int32_t> LastFailed;
};

// 1234567 as "1,234,567".
std::string GroupedNumber(std::int64_t number);

} // namespace varnholt::ui_model
