// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The steps of a run as varnholt-cli prints them: one line a step, in the walk's order, and the
// figures of a dry run at its end.

#include "cli/progress_display.h"
#include "sync/sync_action.h"
#include "sync/sync_progress.h"

#include <string>

namespace varnholt::cli {

// "copy PATH", "replace PATH", "delete PATH", "delete folder PATH (N entries)", "create folder
// PATH", "set mode PATH" or "rename PATH"; PATH below the target folder, "." for the folder
// itself.
std::string ActionLine(const SyncAction& action, const PathString& targetFolder);

// The step as --json prints it: {"event":"step","action":"delete folder","path":"old",
// "entries":3}, "entries" for a folder deleted alone; with its line end.
std::string StepJson(const SyncAction& action, const PathString& targetFolder);

// Options that print each step of the run as its line (or with `json` its object) on the
// display and add it to the tally; a dry run when `dry`.
SyncOptions PrintedSteps(ActionTally& tally, ProgressDisplay& display, const PathString& target,
                         bool dry, bool json = false);

// The interrupt's handler for a command that runs the engine: the walk stops at its next check.
void StopWalkOnInterrupt(void*);

// "dry run: folders 3, files 12; would copy 2 files, 1.5 MiB (1572864 bytes), create 1 folders,
// delete 4 files and 1 folders, change 0 other entries; nothing was changed"
std::string DryRunSummary(const ActionTally& tally, const ProgressCounters& walked);

// The end of a run as --json prints it, with its line end: {"event":"summary","ok":true,
// "folders":3,"files":12,"copied_files":2,"copied_bytes":1572864,"deleted_files":0,
// "deleted_folders":0,"milliseconds":400}; of a dry run (`planned` given) what it would do instead:
// {"event":"summary","dry_run":true,"ok":true,"folders":3,"files":12,"would_copy_files":2,
// "would_copy_bytes":1572864,"would_create_folders":1,"would_delete_files":4,
// "would_delete_folders":1,"would_change_others":0}.
std::string SummaryJson(const ProgressCounters& walked, const ActionTally* planned, bool ok,
                        double seconds);

} // namespace varnholt::cli
