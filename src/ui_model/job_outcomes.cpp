#include "ui_model/job_outcomes.h"

#include "jobstore/date_time_text.h"
#include "ui_model/readable_log.h"

#include <algorithm>
#include <cstdio>

namespace varnholt::ui_model {
namespace {

// Said when a failed run left no line at all.
constexpr std::string_view NoReason = "source or target folder not reachable";

} // namespace

void JobOutcomes::Record(std::int32_t id, bool ok, std::string_view log, double when) {
    JobOutcome outcome{!ok, when, ok ? std::string() : FirstReason(log)};
    if (outcome.Failed && outcome.Reason.empty())
        outcome.Reason = NoReason;
    Outcomes[id] = std::move(outcome);
    if (!ok)
        LastFailed = id;
    else if (LastFailed == id)
        LastFailed.reset();
}

void JobOutcomes::Started(std::int32_t id) {
    if (LastFailed == id)
        LastFailed.reset();
}

void JobOutcomes::KeepOnly(const std::vector<std::int32_t>& ids) {
    std::erase_if(Outcomes, [&ids](const auto& outcome) {
        return std::find(ids.begin(), ids.end(), outcome.first) == ids.end();
    });
    if (LastFailed && !Outcomes.contains(*LastFailed))
        LastFailed.reset();
}

const JobOutcome* JobOutcomes::Of(std::int32_t id) const {
    auto found = Outcomes.find(id);
    return found == Outcomes.end() ? nullptr : &found->second;
}

std::string FailureText(std::int32_t id, const JobOutcome& outcome) {
    platform::CalendarTime time = platform::DecodeDateTime(outcome.When);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", time.Hour % 100, time.Minute % 100);
    return "Backup #" + std::to_string(id) + " failed at " + clock + ": " + outcome.Reason;
}

std::string FailureToolTip(const JobOutcome& outcome, const platform::DateTimeFormats& formats) {
    return "Last run failed at " + FormatDateTime(outcome.When, formats) + ": " + outcome.Reason;
}

std::string RunningText(std::string_view status, std::int64_t files) {
    return std::string(status) + " \u2014 " + GroupedNumber(files) +
           (files == 1 ? " file" : " files");
}

std::string GroupedNumber(std::int64_t number) {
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
