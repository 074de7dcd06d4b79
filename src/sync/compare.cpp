// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/compare.h"

#include "platform/name_order.h"
#include "platform/path_text.h"
#include "sync/run_log.h"

#include <algorithm>

namespace varnholt {

int CompareAs(char16_t AType, const TZanFileObj& A, const TZanFileObj& B) {
    if (AType != B.ItemType)
        return AType < B.ItemType ? -1 : 1;
    int order = A.Key().compare(B.Key());
    if (order == 0)
        order = platform::CompareTiedNames(A.Name, B.Name);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B) {
    return CompareAs(A.ItemType, A, B);
}

bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B) {
    return A.Time != B.Time || A.Size != B.Size ||
           platform::ComparedAttributes(A.Attr) != platform::ComparedAttributes(B.Attr);
}

namespace {

constexpr std::int64_t NsPerSecond = 1000000000;
constexpr std::int64_t HourNs = 3600 * NsPerSecond;

// Seconds divided by the step, rounded down also before 1970.
std::int64_t StepOf(std::int64_t seconds, std::int64_t step) {
    return seconds / step - (seconds % step < 0 ? 1 : 0);
}

// How many of the target's steps (whole seconds, or a part of a second) lie between the steps
// of two times that are at most a day apart.
std::int64_t StepsLater(platform::UtcTime from, platform::UtcTime to, std::int64_t stepNs) {
    if (stepNs >= NsPerSecond) {
        std::int64_t seconds = stepNs / NsPerSecond;
        return StepOf(to.Seconds, seconds) - StepOf(from.Seconds, seconds);
    }
    return (to.Seconds - from.Seconds) * (NsPerSecond / stepNs) + to.Nanoseconds / stepNs -
           from.Nanoseconds / stepNs;
}

// Times compare at the step the target keeps them in: any finer step would take every copy
// for changed, and any coarser one would miss a save of the same size soon after the last.
bool TimesDiffer(platform::UtcTime source, platform::UtcTime target,
                 const platform::TargetCapabilities& Target) {
    // Every backup there bears the time it was written: a time never tells a change.
    if (!Target.KeepsGivenTimes)
        return false;
    if (Target.EarliestTime) {
        source = std::max(source, *Target.EarliestTime);
        target = std::max(target, *Target.EarliestTime);
    }
    // No allowance reaches further than an hour and a step: counting the steps of times
    // further apart could overflow.
    constexpr std::int64_t Day = 86400;
    if (target.Seconds - source.Seconds > Day || source.Seconds - target.Seconds > Day)
        return true;
    const std::int64_t step = std::max<std::int64_t>(1, Target.TimeStepNs);
    const std::int64_t later = StepsLater(source, target, step);
    auto same = [&](std::int64_t steps) {
        return later == steps || (Target.TimesRoundUp && later == steps + 1);
    };
    if (same(0))
        return false;
    return !(Target.KeepsLocalTimes && HourNs % step == 0 &&
             (same(HourNs / step) || same(-HourNs / step)));
}

} // namespace

int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B,
                   const platform::TargetCapabilities& Target) {
    int order = CompareFileObj(A, B);
    if (order != 0 && Target.IgnoresCase && A.ItemType == B.ItemType && A.Key() == B.Key() &&
        platform::FoldNameCase(A.Name) == platform::FoldNameCase(B.Name))
        return 0;
    return order;
}

bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B,
                    const platform::TargetCapabilities& Target) {
    std::int32_t attributes =
        platform::ComparedAttributes(A.Attr) ^ platform::ComparedAttributes(B.Attr);
    return A.Size != B.Size || (attributes & Target.KeptAttributes) != 0 ||
           TimesDiffer(A.ExactTime, B.ExactTime, Target);
}

bool FolderModeDiffers(std::int32_t SourceAttr, std::int32_t TargetAttr,
                       const platform::TargetCapabilities& Target) {
    return ((platform::ComparedAttributes(SourceAttr) ^ platform::ComparedAttributes(TargetAttr)) &
            Target.KeptAttributes) != 0;
}

bool IsCaseTwin(LineSink& Log, const PathString& SourceFolder, const TZanFileList& sources,
                std::size_t index, const platform::TargetCapabilities& Target) {
    if (!Target.IgnoresCase || index == 0 ||
        CompareFileObj(sources[index - 1], sources[index], Target) != 0)
        return false;
    LogCaseTwin(Log, platform::JoinPath(SourceFolder, sources[index].Name),
                platform::JoinPath(SourceFolder, sources[index - 1].Name));
    return true;
}

} // namespace varnholt
