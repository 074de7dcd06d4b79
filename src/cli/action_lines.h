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

// Options that print each step of the run as its line on the display and add it to the tally;
// a dry run when `dry`.
SyncOptions PrintedSteps(ActionTally& tally, ProgressDisplay& display, const PathString& target,
                         bool dry);

// The interrupt's handler for a command that runs the engine: the walk stops at its next check.
void StopWalkOnInterrupt(void*);

// "dry run: folders 3, files 12; would copy 2 files, 1.5 MiB (1572864 bytes), create 1 folders,
// delete 4 files and 1 folders, change 0 other entries; nothing was changed"
std::string DryRunSummary(const ActionTally& tally, const ProgressCounters& walked);

} // namespace varnholt::cli
