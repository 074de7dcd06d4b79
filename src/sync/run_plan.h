// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The plan of a backup run: the dry run's walk, added up into what a hold decides on. It
// costs one walk; the backup's files are counted, and moved files paired, only where the
// changes are many enough for that to matter.

#include "platform/file_system.h"
#include "sync/sync_action.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnholt {

using platform::PathString;

// How many of the paths that would go a plan keeps to show.
inline constexpr std::size_t PlanFirstPaths = 10;

struct RunPlan {
    bool Succeeded = false; // the dry run's walk went through
    std::int64_t Steps = 0; // everything the run would do; 0: nothing to do
    std::int64_t Replaced = 0;
    std::int64_t Deleted = 0; // files, those in deleted folders included
    std::int64_t Renamed = 0; // deleted files that the run copies anew under another name
    // The backup's files outside the reserved folder; counted only where Changes() reaches
    // the rule's least number.
    std::int64_t BackupFiles = 0;
    std::vector<std::string> FirstPaths; // below the target
    // The paths in the target the run would copy anew, and those it would delete (files, or
    // folders with everything in them), for the pairing of moved files.
    std::vector<PathString> Copies;
    std::vector<PathString> Deletions;
    std::vector<PathString> FolderDeletions;

    std::int64_t Changes() const { return Replaced + Deleted; }
};

// The files below a folder at every depth, links to folders not entered, each with its path below
// the folder ('/' between the levels of the walk's separators); what cannot be read is passed over.
void ForEachFileBelow(
    const PathString& folder,
    const std::function<void(const PathString&, const platform::EntryInfo&)>& take);

// Plans the run by a dry walk of SyncFolders; the options' observer, when set, is told every
// step too.
RunPlan PlanRun(const PathString& source, const PathString& target, std::uint8_t flags,
                const SyncOptions& options);

// The least number of changes that holds a run: max(minFiles, percent % of the backup's files).
std::int64_t HoldThreshold(std::int64_t minFiles, int percent, std::int64_t backupFiles);

// Counts the backup's files into the plan.
void CountBackupFiles(RunPlan& plan, const PathString& target);

// Takes the deleted files that come back under another name (the same size and time as a
// file the run copies) out of Deleted into Renamed.
void PairMovedFiles(RunPlan& plan, const PathString& source, const PathString& target);

} // namespace varnholt
