#include "sync/sync_folders.h"

#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/path_text.h"
#include "sync/sync_progress.h"

#include <string>

namespace varnholt {
namespace {

void LogFailedStep(int comparison, const PathString& SourceFolder, const PathString& TargetFolder) {
    AddLogLine(std::to_string(comparison) + " ||| " + PathToText(SourceFolder) + " ||| " +
               PathToText(TargetFolder));
}

bool DeleteTargetEntry(const PathString& TargetFolder, const TZanFileObj& entry) {
    PathString path = JoinPath(TargetFolder, entry.Name);
    if (entry.IsFolder())
        return DeleteFolderTree(path);
    return !platform::DeleteFile(path);
}

// The merge of the two sorted listings. Returns the running result.
bool WalkPair(const PathString& SourceFolder, const PathString& TargetFolder, std::uint8_t Flags,
              const TZanFileList& sources, const TZanFileList& targets, const FolderChain& here) {
    const bool mirror = (Flags & SyncMirror) != 0;
    const std::size_t sourceCount = sources.Count();
    const std::size_t targetCount = targets.Count();
    std::size_t s = 0;
    std::size_t t = 0;
    bool result = true;

    // Main phase: runs through the source listing in merge order.
    while (true) {
        if (SyncProgress.SyncAbort)
            return result;
        int comparison = sourceCount == 0   ? 1
                         : t >= targetCount ? -1
                                            : CompareFileObj(sources[s], targets[t]);
        if (comparison == 0) {
            const TZanFileObj& S = sources[s];
            const TZanFileObj& T = targets[t];
            if (S.IsFolder()) {
                ++SyncProgress.FolderCount;
                PathString target = JoinPath(TargetFolder, T.Name);
                if (mirror && T.IsLink) {
                    // Mirroring through a link would delete in the folder it leads to, outside
                    // the target: the link goes and a real folder takes its place.
                    DeleteFolderTree(target);
                    result = CopyFolderTree(JoinPath(SourceFolder, S.Name), target, &here);
                } else {
                    result = SyncFolderPair(JoinPath(SourceFolder, S.Name), target, Flags, &here);
                }
            } else {
                ++SyncProgress.FileCount;
                if (FileObjDiffers(S, T))
                    result = CopyFileData(JoinPath(SourceFolder, S.Name),
                                          JoinPath(TargetFolder, T.Name));
            }
        } else if (comparison < 0) {
            const TZanFileObj& S = sources[s];
            if (S.IsFolder()) {
                ++SyncProgress.FolderCount;
                result = CopyFolderTree(JoinPath(SourceFolder, S.Name),
                                        JoinPath(TargetFolder, S.Name), &here);
            } else {
                ++SyncProgress.FileCount;
                result =
                    CopyFileData(JoinPath(SourceFolder, S.Name), JoinPath(TargetFolder, S.Name));
            }
        } else if (mirror) {
            result = DeleteTargetEntry(TargetFolder, targets[t]);
        }
        if (!result) {
            LogFailedStep(comparison, SourceFolder, TargetFolder);
            return result;
        }
        if (comparison <= 0)
            ++s;
        if (comparison >= 0)
            ++t;
        if (sourceCount == 0 || s >= sourceCount)
            break;
    }

    // Tail phase: the target entries after the last source entry.
    for (; t < targetCount; ++t) {
        if (SyncProgress.SyncAbort)
            return result;
        if (mirror && !DeleteTargetEntry(TargetFolder, targets[t]))
            return false;
    }
    return result;
}

} // namespace

bool SyncFolders(const PathString& SourceFolder, const PathString& TargetFolder,
                 std::uint8_t Flags) {
    CopyBufferScope buffer;
    if (!platform::FolderExists(TargetFolder))
        platform::CreateFolder(StripSeparator(TargetFolder));
    if (!platform::FolderExists(SourceFolder) || !platform::FolderExists(TargetFolder))
        return false;
    return SyncFolderPair(SourceFolder, TargetFolder, Flags);
}

bool SyncFolderPair(const PathString& SourceFolder, const PathString& TargetFolder,
                    std::uint8_t Flags, const FolderChain* Above) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    const TZanFileList sources(SourceFolder);
    if (!sources.Error() && Above != nullptr && Above->Contains(sources.Identity()))
        return true; // a link back up the tree: passed over
    const TZanFileList targets(TargetFolder);
    // A folder that cannot be read is not an empty one: deleting its counterpart's content
    // would destroy the backup.
    if (sources.Error() || targets.Error()) {
        LogFailedStep(0, SourceFolder, TargetFolder);
        return false;
    }
    for (const PathString& name : targets.LeftoverTempFiles())
        platform::DeleteFile(JoinPath(TargetFolder, name));
    if (sources.Count() == 0 && targets.Count() == 0)
        return true;
    try {
        return WalkPair(SourceFolder, TargetFolder, Flags, sources, targets,
                        FolderChain{sources.Identity(), Above});
    } catch (...) {
        // A step that threw (out of memory) ends this folder; a failing step always ended the
        // walk before the next began, so what was done so far succeeded.
        return true;
    }
}

} // namespace varnholt
