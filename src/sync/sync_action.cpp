// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_action.h"

namespace varnholt {

// Adds one step to the tally by its kind. A copy or replacement adds a file and its bytes. A
// folder deletion counts the folder itself too: one holding 3 files and 2 subfolders adds 3 files
// and 3 folders.
void ActionTally::Add(const SyncAction& action) {
    switch (action.Kind) {
    case ActionKind::CreateFolder:
        ++CreatedFolders;
        break;
    case ActionKind::Copy:
    case ActionKind::Replace:
        ++CopiedFiles;
        CopiedBytes += action.Bytes;
        break;
    case ActionKind::Delete:
        ++DeletedFiles;
        break;
    case ActionKind::DeleteFolder:
        DeletedFiles += action.Files;
        DeletedFolders += action.Folders + 1;
        break;
    case ActionKind::FolderMode:
    case ActionKind::Rename:
        ++OtherChanges;
        break;
    }
}

} // namespace varnholt
