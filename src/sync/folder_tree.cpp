#include "sync/folder_tree.h"

#include "sync/file_copy.h"
#include "sync/path_text.h"
#include "sync/sync_progress.h"

#include <vector>

namespace varnholt {

bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderChain* Above) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    platform::FolderReader reader;
    if (reader.Open(SourceFolder))
        return false;
    if (Above != nullptr && Above->Contains(reader.Identity()))
        return true; // a link back up the tree: passed over
    PathString target = StripSeparator(TargetFolder);
    platform::CreateFolder(target);
    if (!platform::FolderExists(target))
        return false;

    const FolderChain here{reader.Identity(), Above};
    bool result = true;
    platform::EntryInfo entry;
    while (reader.Next(entry)) {
        if (SyncProgress.SyncAbort)
            return result;
        if (!entry.IsFolder) {
            if (IsCopyTempName(entry.Name))
                continue;
            ++SyncProgress.FileCount;
            result = CopyFileData(JoinPath(SourceFolder, entry.Name), JoinPath(target, entry.Name));
        } else {
            ++SyncProgress.FolderCount;
            result = CopyFolderTree(JoinPath(SourceFolder, entry.Name),
                                    JoinPath(target, entry.Name), &here);
        }
        if (!result)
            return false;
    }
    // A folder that could not be read to its end was not copied: say so.
    return !reader.Error() || SyncProgress.SyncAbort;
}

bool DeleteFolderTree(const PathString& FolderGiven) {
    // A final separator would make the link tests below follow a link to a folder, and the
    // removal would empty the folder the link points to.
    const PathString Folder = StripSeparator(FolderGiven);
    if (platform::IsLink(Folder)) {
        platform::DeleteFile(Folder);
        return true;
    }
    std::vector<PathString> folders;
    std::vector<PathString> others;
    {
        platform::FolderReader reader;
        if (!reader.Open(Folder, platform::FollowLinks::No)) {
            platform::EntryInfo entry;
            while (reader.Next(entry))
                (entry.IsFolder ? folders : others).push_back(std::move(entry.Name));
        }
    }
    for (const PathString& name : folders)
        DeleteFolderTree(JoinPath(Folder, name));
    for (const PathString& name : others)
        platform::DeleteFile(JoinPath(Folder, name));
    platform::RemoveFolder(Folder);
    return true;
}

} // namespace varnholt
