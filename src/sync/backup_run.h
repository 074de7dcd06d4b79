// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One run of a backup job as a whole: the target's marker, the plan, the hold on a mass
// change, the versions of what the run replaces or deletes, their pruning and the room they
// take. The scheduler, `run`, `force` and the window's "Run now" all run a job through here.
//
// A run first plans: the dry run's walk finds what it would do. It holds (changes nothing, and
// says why in the run log) when
//   - it would delete or replace at least max(Hold.MinFiles, Hold.Percent % of the backup's
//     files), a file that reappears under another name with the same size and time (a folder
//     renamed) not counted;
//   - the source is empty while the backup is not;
//   - the target's marker names another job (two machines, one folder; a drive mounted under
//     another's path);
//   - the target holds files but no marker, and the run would delete or replace any of them.
// A first run into an empty target is never held, nor a run that was approved. A plan that
// finds nothing to do ends the run there. A run that goes writes the marker, keeps versions
// (unless Keep.Days is 0), and after a whole success prunes them by the keep rule.

#include "platform/file_system.h"
#include "sync/retention.h"
#include "sync/sync_action.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnholt {

using platform::PathString;

inline constexpr std::int64_t DefaultHoldFiles = 50;
inline constexpr int DefaultHoldPercent = 25;
// The share of the target's free space the store may take before a run warns and fails.
inline constexpr int DefaultStorePercent = 50;

// When a run is held: changes of at least max(MinFiles, Percent % of the backup's files).
struct HoldRule {
    std::int64_t MinFiles = DefaultHoldFiles;
    int Percent = DefaultHoldPercent;
    bool operator==(const HoldRule&) const = default;
};

// How long versions are kept: every one younger than Days days, and the newest Versions of
// each path whatever their age. Days 0: no versions at all.
struct KeepRule {
    int Days = DefaultKeepDays;
    int Versions = DefaultKeepVersions;
    bool operator==(const KeepRule&) const = default;
};

struct BackupRequest {
    PathString Source;
    PathString Target;
    std::uint8_t Flags = 0; // SyncMirror or SyncCopy (sync_folders.h)
    std::int32_t JobId = 0;
    KeepRule Keep;
    HoldRule Hold;
    // After the prune, a store larger than this share of the target's free space makes the
    // run warn and fail; the backup itself stands.
    int StorePercent = DefaultStorePercent;
    // The user let this run go whatever its plan (`approve`, "Run anyway", `--yes`).
    bool Approved = false;
    // Transfers and the observer of the walk; DryRun plans and stops there, held or not.
    SyncOptions Options;
    // The clock that stamps the run's versions and ages the old ones; empty: UtcNow.
    std::function<UtcTime()> Now;
};

enum class BackupOutcome {
    Done,   // the walk succeeded (or was stopped)
    Failed, // a step failed, or the store takes too much room
    Held,   // nothing was changed: the plan was a mass change, or the target is not ours
};

// What a held run would have done, for the job's marker in the window and `jobs`.
struct HoldReport {
    std::string Reason; // one sentence: why the run was held
    std::int64_t Replaced = 0;
    std::int64_t Deleted = 0; // files, those in deleted folders included
    std::int64_t Renamed = 0; // deletions that reappear under a new name, not counted above
    std::int64_t BackupFiles = 0;
    std::vector<std::string> FirstPaths; // the first few paths that would go, below the target
};

struct BackupResult {
    BackupOutcome Outcome = BackupOutcome::Done;
    HoldReport Hold; // when Held
};

// Runs the job once; its lines go to the run log (SyncProgress.RunLog), the hold's too.
BackupResult RunBackup(const BackupRequest& request);

// The hold as lines for a tooltip, `jobs` and a notification: the reason, the counts, the
// first paths.
std::string HoldText(const HoldReport& hold);

} // namespace varnholt
