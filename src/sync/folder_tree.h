#pragma once

// Copying a whole new folder tree, and removing a whole folder tree.

#include "platform/file_system.h"

namespace varnholt {

using platform::PathString;

// The folders being walked, innermost first: a link that leads back to one of them is passed
// over, since following it would never end.
struct FolderChain {
    platform::FolderIdentity Identity;
    const FolderChain* Up = nullptr;

    bool Contains(const platform::FolderIdentity& identity) const {
        for (const FolderChain* link = this; link != nullptr; link = link->Up)
            if (link->Identity == identity)
                return true;
        return false;
    }
};

// Copies SourceFolder with everything below it into TargetFolder, which is created when
// missing. True when copied or stopped by SyncAbort; false when the source cannot be read,
// the target cannot be made, or a copy below failed.
bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderChain* Above = nullptr);

// Removes Folder with everything below it, as far as it can; always true. A link is removed
// itself: the removal never reaches what a link points to.
bool DeleteFolderTree(const PathString& Folder);

} // namespace varnholt
