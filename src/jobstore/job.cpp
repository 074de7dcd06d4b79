// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job.h"

namespace varnholt {
namespace {

template <typename T> std::optional<T> ValueOf(const FieldValue& value) {
    if (const auto* held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

} // namespace

Job JobOf(const JobRecord& record) {
    return Job{ValueOf<std::int32_t>(record[JobField::ID]),
               ValueOf<std::string>(record[JobField::Status]),
               ValueOf<std::string>(record[JobField::Mode]),
               ValueOf<std::int32_t>(record[JobField::Interval]),
               ValueOf<std::string>(record[JobField::Source]),
               ValueOf<std::string>(record[JobField::Target]),
               ValueOf<double>(record[JobField::LastUpdate]),
               ValueOf<std::string>(record[JobField::Log]).value_or(std::string())};
}

bool IsJobDue(const Job& job, double now) {
    if (!job.LastUpdate)
        return true;
    double last = *job.LastUpdate;
    if (last > now + FutureLimitHours / 24.0)
        return true;
    // In 64 bits on every platform: a 32-bit product wraps beyond 89478485 days, and a huge
    // interval would then count as a short or negative one.
    std::int64_t hours = std::int64_t{job.Interval.value_or(0)} * 24;
    return last < now - static_cast<double>(hours) / 24.0;
}

} // namespace varnholt
