// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/target_capabilities.h"

namespace varnholt::platform {
namespace {

constexpr std::int64_t NsPerSecond = 1000000000;

// The difference kept - set in nanoseconds; false when it is beyond any step of a file system
// that keeps times (and beyond what the sum can hold).
bool DifferenceNs(UtcTime set, UtcTime kept, std::int64_t& difference) {
    std::int64_t seconds = kept.Seconds - set.Seconds;
    if (seconds < -3 || seconds > 3)
        return false;
    difference = seconds * NsPerSecond + (kept.Nanoseconds - set.Nanoseconds);
    return true;
}

bool IsMultipleOf(UtcTime time, std::int64_t stepNs) {
    if (stepNs <= NsPerSecond)
        return time.Nanoseconds % stepNs == 0;
    std::int64_t stepSeconds = stepNs / NsPerSecond;
    return time.Nanoseconds == 0 && ((time.Seconds % stepSeconds) + stepSeconds) % stepSeconds == 0;
}

} // namespace

bool KeptAsSet(UtcTime set, UtcTime kept) {
    std::int64_t difference = 0;
    return DifferenceNs(set, kept, difference);
}

void ReadTimeProbe(UtcTime oddKept, std::optional<UtcTime> earlyKept, TargetCapabilities& result) {
    std::int64_t difference = 0;
    if (!DifferenceNs(ProbeOddTime, oddKept, difference))
        return;
    // From the coarsest down: a time kept in steps of 2 s is a whole number of every finer
    // step too. Rounded up, 1 s and 2 s look alike here, and compare alike as well.
    static constexpr std::int64_t Steps[] = {
        CoarsestTimeStepNs, NsPerSecond, 10000000, 1000, 100, 1};
    for (std::int64_t step : Steps) {
        if (IsMultipleOf(oddKept, step) && difference > -step && difference < step) {
            result.TimeStepNs = step;
            result.TimesRoundUp = difference > 0;
            break;
        }
    }
    // A time before what the file system holds comes back as the earliest one it holds; one
    // it holds comes back within a step.
    std::int64_t early = 0;
    if (earlyKept && *earlyKept > ProbeEarlyTime &&
        (!DifferenceNs(ProbeEarlyTime, *earlyKept, early) || early >= result.TimeStepNs))
        result.EarliestTime = *earlyKept;
}

} // namespace varnholt::platform
