// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a run does to its target, one step at a time. The walk tells each step it takes to the
// run's observer just before it carries it out; a dry run tells the same steps and carries out
// none of them, so a preview and a run come from one walk.

#include "platform/file_system.h"

#include <cstdint>
#include <functional>

namespace varnholt {

using platform::PathString;

class RunVersions;
struct ExcludeRules;

enum class ActionKind {
    CreateFolder, // a folder the source has and the target lacks; its content follows
    Copy,         // a file the target lacks
    Replace,      // a file the target has in another version
    Delete,       // a file (or a link) the source lacks, or one in the way of a folder
    DeleteFolder, // a folder the source lacks, with everything in it
    FolderMode,   // a folder whose permission bits (Windows: attributes) follow its source's
    Rename,       // a backup entry that takes its source's letter case
};

struct SyncAction {
    ActionKind Kind = ActionKind::Copy;
    PathString Path; // in the target
    // Copy and Replace: the bytes of the source file.
    std::int64_t Bytes = 0;
    // DeleteFolder: the files and the folders below the folder, at every depth.
    std::int64_t Files = 0;
    std::int64_t Folders = 0;

    bool operator==(const SyncAction&) const = default;
};

// What a run is asked to do besides its walk.
struct SyncOptions {
    // Told each step on the walk's thread, before the step is carried out.
    std::function<void(const SyncAction&)> Observer;
    // Tell the steps and carry out none: the target stays exactly as it is.
    bool DryRun = false;
    // File copies in flight at once; 0 leaves it to DefaultTransfers and the target's kind
    // (see TransfersFor).
    int Transfers = 0;
    // The record of the run in the target's version store, begun already: each backup file the
    // run replaces or deletes is moved aside into it first. Null: files are replaced and
    // deleted in place, as before there were versions.
    RunVersions* Versions = nullptr;
    // What the run leaves out besides what the .varnholtignore files of the source say;
    // null: those alone.
    const ExcludeRules* Excludes = nullptr;
    // Told each source entry the run leaves out, on the walk's thread.
    std::function<void(const PathString&)> ExcludedObserver = nullptr;
};

// The one place where a run changes its target. Tells `action` (when there is one: a step that
// finishes one already told has none) and carries out `change`, unless the run is a dry one,
// where the step counts as done.
template <typename Change>
bool CarryOut(const SyncOptions* options, const SyncAction* action, Change change) {
    if (options != nullptr && action != nullptr && options->Observer)
        options->Observer(*action);
    if (options != nullptr && options->DryRun)
        return true;
    return change();
}

// The steps of a run added up.
struct ActionTally {
    std::int64_t CopiedFiles = 0; // copies and replacements
    std::int64_t CopiedBytes = 0;
    std::int64_t CreatedFolders = 0;
    std::int64_t DeletedFiles = 0;
    std::int64_t DeletedFolders = 0;
    std::int64_t OtherChanges = 0; // folder modes and renames

    void Add(const SyncAction& action);
    std::int64_t DeletedEntries() const { return DeletedFiles + DeletedFolders; }
};

} // namespace varnholt
