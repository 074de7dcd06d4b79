// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Brings back the state a backup had at a moment of the past, from the backup itself and the
// versions its store keeps, into a folder of the user's choice.

#include "platform/file_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnholt {

using platform::PathString;
using platform::UtcTime;

struct RestoreOptions {
    // Only this path below the target (a file, or a folder with everything below it), in the
    // walk's separators; empty for the whole backup.
    PathString Under;
    // Lists the steps and writes nothing, not even the destination folder.
    bool DryRun = false;
    // Where a file that a step would write over is moved first, at the same path below it (a
    // folder on the destination's file system: a rename, never a copy); empty: written over.
    // A file that is the same as its restored one (size and time) is then left as it is.
    PathString KeepAside;
};

struct RestoreStep {
    PathString Path; // below the destination, the walk's separators
    bool IsFolder = false;
    PathString From; // a file's source: a version in the store, or the backup file itself
};

struct RestoreOutcome {
    // Folders first, then files, each in the order of their paths: what was written, or in a
    // dry run what would be.
    std::vector<RestoreStep> Steps;
    // The files written into the destination (none in a dry run).
    std::int64_t FilesWritten = 0;
    // One "cannot ..." line for each step that failed (a copy's own reason is in the run log),
    // or for a destination refused; empty when all went well.
    std::vector<std::string> Failures;
    // The paths of the files moved into KeepAside, below it.
    std::vector<PathString> KeptAside;
};

// Rebuilds in `destination` (made when missing) the backup in `target` as it was at `time`.
// Of each path, the first event in the runs begun at or after `time` decides: one that added it
// means it was not there then; one that replaced or deleted it kept the file it had then. A path no
// later run touched is as the backup holds it now. Contents, sizes and times come back as a
// copy keeps them. Exact back to the oldest run the store still keeps. The destination may
// neither lie in the target nor hold it: a restore never writes into the backup.
RestoreOutcome RestoreState(const PathString& target, const UtcTime& time,
                            const PathString& destination, const RestoreOptions& options = {});

} // namespace varnholt
