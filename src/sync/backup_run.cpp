// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/backup_run.h"

#include "platform/free_space.h"
#include "sync/run_log.h"
#include "sync/run_plan.h"
#include "sync/store_size.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"
#include "sync/target_marker.h"
#include "sync/version_listing.h"
#include "sync/version_store.h"

#include <optional>
#include <string>
#include <vector>

namespace varnholt {
namespace {

namespace fs = platform;

UtcTime TimeNow(const BackupRequest& request) {
    return request.Now ? request.Now() : UtcNow();
}

// Why the target is not this job's to change, or "".
std::string ForeignMarkerReason(const BackupRequest& request) {
    const std::optional<TargetMarker> marker = ReadMarker(request.Target);
    const TargetMarker ours = MarkerOfThisMachine(request.JobId, request.Source);
    if (!marker || SameOwner(*marker, ours))
        return {};
    return "the target belongs to " + OwnerText(*marker) + ", not to " + OwnerText(ours);
}

// Why the plan changes too much of the backup, or "". The backup is counted, and moved files
// paired, only where the changes come near the rule, so that a small run costs no more.
std::string MassChangeReason(const BackupRequest& request, RunPlan& plan) {
    if (plan.Changes() < request.Hold.MinFiles)
        return {};
    CountBackupFiles(plan, request.Target);
    const std::int64_t threshold =
        HoldThreshold(request.Hold.MinFiles, request.Hold.Percent, plan.BackupFiles);
    if (plan.Changes() < threshold)
        return {};
    PairMovedFiles(plan, request.Source, request.Target);
    if (plan.Changes() < threshold)
        return {};
    return "the run would replace or delete " + std::to_string(plan.Changes()) +
           " files, and a run is held from " + std::to_string(threshold) + " on";
}

// Why the run must wait for the user, or "" when it may go.
std::string HoldReason(const BackupRequest& request, const std::string& emptySource,
                       RunPlan& plan) {
    if (std::string foreign = ForeignMarkerReason(request); !foreign.empty())
        return foreign;
    if (!emptySource.empty())
        return emptySource;
    // A folder of files this program never wrote: the user may have picked the wrong one.
    if (plan.Changes() > 0 && !ReadMarker(request.Target))
        return "the target holds files of no backup job of this program, and the run would "
               "replace or delete some of them";
    return MassChangeReason(request, plan);
}

HoldReport ReportOf(const RunPlan& plan, std::string reason) {
    return {std::move(reason), plan.Replaced,    plan.Deleted,
            plan.Renamed,      plan.BackupFiles, plan.FirstPaths};
}

void LogHold(const HoldReport& hold, std::int32_t jobId) {
    AddLogLine(HeldLine(hold.Reason));
    AddLogLine(HeldCountsLine(hold.Replaced, hold.Deleted, hold.Renamed, hold.BackupFiles));
    for (const std::string& path : hold.FirstPaths)
        AddLogLine(WouldGoLine(path));
    AddLogLine(ApproveLine(jobId));
}

// Makes the target the job's: the marker first, so that no change comes before the claim.
// A target that is not there yet gets its last level only, as the walk would make it: a missing
// level above is a drive not mounted, and the walk says so.
bool ClaimTarget(const BackupRequest& request) {
    if (!fs::FolderExists(request.Target))
        fs::CreateFolder(fs::StripSeparator(request.Target));
    if (!fs::FolderExists(request.Target))
        return true;
    const TargetMarker ours = MarkerOfThisMachine(request.JobId, request.Source);
    const std::optional<TargetMarker> marker = ReadMarker(request.Target);
    if (marker && SameOwner(*marker, ours))
        return true;
    if (std::error_code error = WriteMarker(request.Target, ours)) {
        LogReason("write the marker", MarkerPath(request.Target), error);
        return false;
    }
    return true;
}

// False, with a warning line, when the store takes more than its share of the free space.
bool StoreFits(const BackupRequest& request, const StoreChange& change) {
    const std::int64_t storeBytes = UpdateStoreSize(request.Target, change);
    std::int64_t freeBytes = 0;
    if (fs::FreeSpace(request.Target, freeBytes) ||
        storeBytes * 100 <= freeBytes * request.StorePercent)
        return true;
    AddLogLine(StoreRoomLine(storeBytes, freeBytes, request.StorePercent));
    return false;
}

// The walk that changes the target, with the versions it keeps; then their prune and room.
BackupOutcome Go(const BackupRequest& request, std::uint8_t flags) {
    if (!ClaimTarget(request))
        return BackupOutcome::Failed;
    SyncOptions options = request.Options;
    // A target that could not be made is a drive not mounted: no store is begun above it, and
    // the walk says why it fails.
    const bool keeps = KeepsVersions(request.Keep.Days) && fs::FolderExists(request.Target);
    RunVersions versions;
    StoreChange change;
    if (keeps) {
        const std::vector<std::string> runs = RunStamps(request.Target);
        change.LastRun = runs.empty() ? "" : runs.back();
        // Never on without the store: a run that cannot keep what it replaces must not replace.
        if (std::error_code error =
                versions.Begin(request.Target, TimeNow(request), request.JobId)) {
            LogReason("keep versions in", StoreFolder(request.Target), error);
            return BackupOutcome::Failed;
        }
        options.Versions = &versions;
    }
    bool succeeded = SyncFolders(request.Source, request.Target, flags, options);
    if (keeps)
        if (std::error_code error = versions.Finish()) {
            LogReason("write", ManifestPath(request.Target, versions.Stamp()), error);
            succeeded = false;
        }
    if (!succeeded)
        return BackupOutcome::Failed;
    if (!keeps || SyncProgress.SyncAbort)
        return BackupOutcome::Done;
    const PruneOutcome pruned =
        PruneVersions(request.Target, TimeNow(request), request.Keep.Days, request.Keep.Versions);
    if (pruned.Error)
        LogReason("remove old versions in", VersionsFolder(request.Target), pruned.Error);
    change.Run = versions.Stamp();
    change.Added = versions.Bytes();
    change.Removed = pruned.RemovedBytes;
    return StoreFits(request, change) ? BackupOutcome::Done : BackupOutcome::Failed;
}

// A run with nothing to do. An up-to-date backup without a marker is adopted on the way: it
// loses nothing by it.
BackupOutcome Unchanged(const BackupRequest& request, const RunPlan& plan) {
    if (!plan.Succeeded)
        return BackupOutcome::Failed;
    if (request.Options.DryRun || ReadMarker(request.Target))
        return BackupOutcome::Done;
    return ClaimTarget(request) ? BackupOutcome::Done : BackupOutcome::Failed;
}

} // namespace

BackupResult RunBackup(const BackupRequest& request) {
    // A first run into an empty target can neither be held nor lose anything: it goes without
    // a plan, so the first backup of a large tree costs one walk and no list of its files.
    const bool firstRun = !fs::FolderExists(request.Target) || !HoldsEntries(request.Target);
    if (firstRun && !request.Options.DryRun && ForeignMarkerReason(request).empty())
        return {Go(request, request.Flags), {}};
    const std::string emptySource =
        EmptySourceRefusal(request.Source, request.Target, request.Flags);
    // The plan looks past an empty source, so that its hold tells what the run would delete.
    const std::uint8_t planFlags = request.Flags | (emptySource.empty() ? 0 : SyncAllowEmptySource);
    const std::uint8_t runFlags = request.Approved ? planFlags : request.Flags;
    SyncOptions planOptions = request.Options;
    if (!request.Options.DryRun) {
        planOptions.Observer = nullptr;
        planOptions.ExcludedObserver = nullptr;
    }
    const std::string logBefore = SyncProgress.RunLog.Get();
    const ProgressCounters countsBefore = ReadCounters();
    RunPlan plan = PlanRun(request.Source, request.Target, planFlags, planOptions);
    if (SyncProgress.SyncAbort)
        return {};
    if (plan.Steps == 0)
        return {Unchanged(request, plan), {}};
    const std::string reason = request.Approved ? "" : HoldReason(request, emptySource, plan);
    // The plan's lines and counts are the run's own: the walk that changes the target writes
    // them anew, and a held run changed nothing.
    if (!request.Options.DryRun) {
        SyncProgress.RunLog.Set(logBefore);
        RestoreCounters(countsBefore);
    }
    if (!reason.empty()) {
        HoldReport hold = ReportOf(plan, reason);
        LogHold(hold, request.JobId);
        return {BackupOutcome::Held, std::move(hold)};
    }
    if (request.Options.DryRun)
        return {plan.Succeeded ? BackupOutcome::Done : BackupOutcome::Failed, {}};
    return {Go(request, runFlags), {}};
}

std::string HoldText(const HoldReport& hold) {
    std::string text = hold.Reason + "\n" +
                       HeldCountsLine(hold.Replaced, hold.Deleted, hold.Renamed, hold.BackupFiles);
    for (std::size_t i = 0; i < hold.FirstPaths.size(); ++i)
        text += (i == 0 ? "\nwould go: " : ", ") + OneLineText(hold.FirstPaths[i]);
    return text;
}

} // namespace varnholt
