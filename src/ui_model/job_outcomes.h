#pragma once

// What the window remembers of each job's last run in this program's life: whether it failed,
// when and why. Kept in memory only (the job file keeps the log of the last run), so that a
// failed job stays visible after its notification has gone: its row is marked, the status text
// and the tray icon name the last failure until that job runs again.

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
};

class JobOutcomes {
public:
    // A run has ended, with its log; a failed one becomes the last failure.
    void Record(std::int32_t id, bool ok, std::string_view log, double when);
    // The job runs again: its failure is no longer the news, though its row keeps the mark
    // until the run ends.
    void Started(std::int32_t id);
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
