// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Copying a whole new folder tree, and removing a whole folder tree.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/file_list.h"
#include "sync/run_log.h"
#include "sync/sync_run.h"
#include "sync/tree_count.h"

#include <cstdint>

namespace varnholt {

using platform::PathString;

// Copies SourceFolder with everything below it into TargetFolder, which is created when
// missing, and gives it the source folder's permission bits once its content is in, where the
// target keeps them. The entries go in the walk's order. An entry that cannot be copied is told
// in the run log and the copy goes on with the next. True when everything was copied or the copy
// was stopped by SyncAbort; false when the source cannot be read, the target cannot be made, or a
// copy below failed. A level of the run's walk, below Above.
// Its result may come after the walk has gone on (copies in flight).
LevelResult CopyFolderTree(SyncRun& Run, const FolderLevel& Above, const PathString& SourceFolder,
                           const PathString& TargetFolder);
// The same as a run of its own, below Above where given.
bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderLevel* Above = nullptr);

// The files and folders below Folder at every depth, links not followed; what cannot be read
// counts as empty.
TreeCount CountFolderTree(const PathString& Folder);

// Removes Folder with everything below it, as far as it can. A link is removed itself: the
// removal never reaches what a link points to. Read-only entries of the backup are made
// writable first. True when everything went; each entry that stays is told in Log.
bool DeleteFolderTree(const PathString& Folder, LineSink& Log = SharedRunLog());

// Removes one file (or link) of the backup. When the file or its folder is read-only, as a
// backup copy of a read-only source is, they are made writable first; the folder gets its mode
// back afterwards. A failure is told in Log.
bool DeleteBackupFile(const PathString& Path, LineSink& Log = SharedRunLog());

// Takes an entry of the backup out of the run's way: a file or link, or a folder with
// everything below it. Where the run keeps versions, its files move into the version store,
// file by file, and what cannot move stays, told in the run log; otherwise they are removed as
// above. A link to a folder is removed itself either way: it holds nothing of the backup.
// Went is given what went, as the removal counted it: the files (and links) and the folders,
// a folder itself included.
bool TakeFromBackup(SyncRun& Run, const PathString& Path, const TZanFileObj& Entry,
                    TreeCount& Went);

// Gives a target folder the permission bits (Windows: attributes) of its source folder where
// they differ in what the target keeps. Set once the folder's content is in, so that a
// read-only folder does not block its own copy.
void CopyFolderMode(const PathString& TargetFolder, std::int32_t SourceAttr,
                    std::int32_t TargetAttr, const platform::TargetCapabilities& Target);

} // namespace varnholt
