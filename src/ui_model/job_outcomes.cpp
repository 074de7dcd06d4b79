// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/job_outcomes.h"

#include "ui_model/readable_log.h"
#include "ui_model/window_texts.h"

#include <algorithm>

namespace varnholt::ui_model {
void JobOutcomes::Record(std::int32_t id, bool ok, std::string_view log, double when) {
    // A successful run keeps no reason. A failed one takes FirstReason of its log, or NoReason
    // when that is empty, so a failure always has a reason to show.
    JobOutcome outcome{!ok, when, ok ? std::string() : FirstReason(log), std::nullopt};
    if (outcome.Failed && outcome.Reason.empty())
        outcome.Reason = NoReason;
    Outcomes[id] = std::move(outcome);
    // A success clears LastFailed only when it names this same job. Another job's failure stays
    // the news.
    if (!ok)
        LastFailed = id;
    else if (LastFailed == id)
        LastFailed.reset();
}

bool NotifiesFailure(const JobOutcome* before, const JobOutcome& now) {
    // News when the job now fails and either nothing was known before, it did not fail before, or
    // the reason changed. The same failure twice returns false.
    return now.Failed && (before == nullptr || !before->Failed || before->Reason != now.Reason);
}

bool JobOutcomes::Take(std::int32_t id, const LastOutcome& kept) {
    auto known = Outcomes.find(id);
    // The same kept outcome taken again returns false and changes nothing, so repeated reads at
    // each check are cheap and silent.
    if (known != Outcomes.end() && known->second.Kept == kept)
        return false;
    const bool failed = kept.Result == RunResult::Failed;
    JobOutcome outcome{failed, kept.Ended, failed ? kept.Reason : std::string(), kept};
    if (failed && outcome.Reason.empty())
        outcome.Reason = NoReason;
    const bool news = NotifiesFailure(known == Outcomes.end() ? nullptr : &known->second, outcome);
    Outcomes[id] = std::move(outcome);
    // Read at start, the failure that ended last is the one named.
    if (failed && (!LastFailed || Outcomes[*LastFailed].When <= kept.Ended))
        LastFailed = id;
    else if (!failed && LastFailed == id)
        LastFailed.reset();
    return news;
}

void JobOutcomes::Started(std::int32_t id) {
    // Only this job's own failure stops being the news. Its outcome, and so its row's mark, stays.
    if (LastFailed == id)
        LastFailed.reset();
}

void JobOutcomes::Ended(std::int32_t id) {
    // A failed outcome restores this job as the last failure, even if another job failed after it.
    if (const JobOutcome* outcome = Of(id); outcome != nullptr && outcome->Failed)
        LastFailed = id;
}

void JobOutcomes::KeepOnly(const std::vector<std::int32_t>& ids) {
    // Every kept ID is found by a linear search, and outcomes whose ID is not in ids are erased.
    std::erase_if(Outcomes, [&ids](const auto& outcome) {
        return std::find(ids.begin(), ids.end(), outcome.first) == ids.end();
    });
    // Cleared when its job was forgotten, so LastFailure never names a job that is no longer in
    // the list.
    if (LastFailed && !Outcomes.contains(*LastFailed))
        LastFailed.reset();
}

const JobOutcome* JobOutcomes::Of(std::int32_t id) const {
    auto found = Outcomes.find(id);
    return found == Outcomes.end() ? nullptr : &found->second;
}

std::string GroupedNumber(std::int64_t number) {
    // For -1234567, digits is "-1234567" and sign is 1. Commas go before the digits with 6 and 3
    // digits left, giving "-1,234,567". The first digit never gets one, so 999 stays "999".
    const std::string digits = std::to_string(number);
    const std::size_t sign = number < 0 ? 1 : 0;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        if (i > sign && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace varnholt::ui_model
