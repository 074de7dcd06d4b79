// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/folder_tree.h"

#include "platform/path_text.h"
#include "sync/compare.h"
#include "sync/exclude_rules.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/windows_names.h"
#include "sync/write_access.h"

#include <vector>

namespace varnholt {
namespace {

namespace fs = platform;
using platform::JoinPath;
using platform::PathToText;
using platform::StripSeparator;

// Each removal counts what went, in the run's progress and in `went`.
bool RemoveFile(const PathString& path, LineSink& log, TreeCount& went) {
    if (std::error_code error = WithWriteAccess(path, [&] { return fs::DeleteFile(path); })) {
        LogReason(log, "delete", path, error);
        return false;
    }
    ++SyncProgress.DeletedFiles;
    ++went.Files;
    return true;
}

bool RemoveTree(const PathString& Folder, LineSink& log, TreeCount& went) {
    if (fs::IsLink(Folder))
        return RemoveFile(Folder, log, went); // the link goes, never what it leads to
    std::vector<PathString> folders;
    std::vector<PathString> others;
    {
        // A read-only folder is opened up first: everything in it goes.
        fs::MakeWritable(Folder);
        fs::FolderReader reader;
        if (std::error_code error = reader.Open(Folder, fs::FollowLinks::No)) {
            if (fs::KindOf(error) == fs::FailureKind::NotFound)
                return true;
            LogReason(log, "delete folder", Folder, error);
            return false;
        }
        fs::EntryInfo entry;
        while (reader.Next(entry))
            (entry.IsFolder ? folders : others).push_back(std::move(entry.Name));
    }
    bool result = true;
    for (const PathString& name : folders)
        result = RemoveTree(JoinPath(Folder, name), log, went) && result;
    for (const PathString& name : others)
        result = RemoveFile(JoinPath(Folder, name), log, went) && result;
    if (std::error_code error = WithWriteAccess(Folder, [&] { return fs::RemoveFolder(Folder); })) {
        // Whatever stayed inside has been told already.
        if (result)
            LogReason(log, "delete folder", Folder, error);
        return false;
    }
    ++SyncProgress.DeletedFolders;
    ++went.Folders;
    return result;
}

bool MoveFileAside(SyncRun& run, const PathString& path, TreeCount& went) {
    if (std::error_code error = run.MoveAside(path, VersionEvent::Deleted)) {
        LogNotMovedAside(run.Log, path, error);
        return false;
    }
    ++SyncProgress.DeletedFiles;
    ++went.Files;
    return true;
}

// What went counts as deleted, as the removal of the tree counts it.
bool MoveTreeAside(SyncRun& run, const PathString& folder, TreeCount& went) {
    TreeCount moved;
    const std::error_code error = run.MoveFolderAside(folder, moved);
    SyncProgress.DeletedFiles += moved.Files;
    SyncProgress.DeletedFolders += moved.Folders;
    went.Files += moved.Files;
    went.Folders += moved.Folders;
    if (error)
        LogNotMovedAside(run.Log, folder, error);
    return !error;
}

// A final separator would make the link tests follow a link to a folder, and the removal
// would empty the folder the link points to.
bool RemoveTreeAt(const PathString& FolderGiven, LineSink& log, TreeCount& went) {
    return RemoveTree(StripSeparator(FolderGiven), log, went);
}

} // namespace

void CopyFolderMode(const PathString& TargetFolder, std::int32_t SourceAttr,
                    std::int32_t TargetAttr, const fs::TargetCapabilities& Target) {
    if (FolderModeDiffers(SourceAttr, TargetAttr, Target))
        fs::SetAttributes(TargetFolder, SourceAttr);
}

namespace {

// Creates a folder of a tree copy; one that is there already will do.
bool MakeCopyFolder(LineSink& log, const PathString& target) {
    std::error_code made = fs::CreateFolder(target);
    if (fs::FolderExists(target))
        return true;
    LogReason(log, "create folder", target,
              made ? made : std::make_error_code(std::errc::not_a_directory));
    return false;
}

} // namespace

namespace {

// Gives the folder of a tree copy its source's mode, the last touch of the folder: no step of
// its own.
void GiveFolderMode(const SyncRun& run, const PathString& SourceFolder, const PathString& target,
                    const fs::TargetCapabilities& Target) {
    run.Carry(nullptr, [&] {
        std::int32_t sourceAttr = 0;
        std::int32_t targetAttr = 0;
        if (!fs::GetAttributes(SourceFolder, sourceAttr) && !fs::GetAttributes(target, targetAttr))
            CopyFolderMode(target, sourceAttr, targetAttr, Target);
        return true;
    });
}

// Copies one entry of a source folder into its new copy, or puts its copy in flight.
bool CopyEntry(LevelWalk& walk, const PathString& SourceFolder, const TZanFileList& sources,
               std::size_t index, const PathString& target) {
    SyncRun& run = walk.Run;
    const TZanFileObj& entry = sources[index];
    const PathString source = JoinPath(SourceFolder, entry.Name);
    CountVisited(entry);
    if (IsCaseTwin(run.Log, SourceFolder, sources, index, *walk.Level.Target) ||
        TargetRefusesName(run.Log, SourceFolder, entry.Name, *walk.Level.Target))
        return false;
    if (entry.IsFolder())
        return !(entry.IsLink && run.LeadsIntoJobTarget(source)) &&
               walk.Below(CopyFolderTree(run, walk.Level, source, JoinPath(target, entry.Name)));
    const SyncAction copy{ActionKind::Copy, JoinPath(target, entry.Name), entry.Size};
    return TargetHoldsSize(run.Log, source, entry.Size, *walk.Level.Target) &&
           run.Carry(&copy, [&] {
               return run.RecordAdded(copy.Path, entry) &&
                      walk.Copies->Start({source, copy.Path, std::nullopt});
           });
}

// Copies the entries of a source folder into its new copy. Its result waits for the copies of
// its files and the folders below; once it has come, the folder gets its source's mode. An entry
// that fails is passed by, unless the target itself has gone.
LevelResult CopyEntries(SyncRun& run, const FolderLevel& here, const PathString& SourceFolder,
                        const TZanFileList& sources, const PathString& target) {
    LevelWalk walk(run, here, SourceFolder, target);
    ListingsAhead ahead(run.Lister);
    for (std::size_t i = 0; i < sources.Count() && sources[i].IsFolder(); ++i)
        ahead.Want(JoinPath(SourceFolder, sources[i].Name));
    // An entry that cannot be read stays out of the copy; a link that leads nowhere has nothing
    // to copy and nothing in the way.
    for (const TZanFileList::Unreadable& entry : sources.UnreadableEntries()) {
        if (entry.Entry.IsLink)
            continue;
        LogReason(run.Log, "read", JoinPath(SourceFolder, entry.Entry.Name), entry.Error);
        walk.Result = false;
    }
    for (std::size_t i = 0; i < sources.Count(); ++i) {
        if (walk.Ends())
            return walk.LeaveEnded();
        ahead.Refill();
        if (!CopyEntry(walk, SourceFolder, sources, i, target) && !walk.Failed())
            return false;
    }
    if (here.Target->KeptAttributes == 0)
        return walk.Leave();
    return walk.Leave([&run, SourceFolder, target, &kept = *here.Target](bool copied) {
        if (copied && !SyncProgress.SyncAbort)
            GiveFolderMode(run, SourceFolder, target, kept);
    });
}

} // namespace

LevelResult CopyFolderTree(SyncRun& Run, const FolderLevel& Above, const PathString& SourceFolder,
                           const PathString& TargetFolder) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    // Read in the walk's order, so that of two names that differ in letter case alone the same
    // one is copied as the walk of the next run keeps.
    TZanFileList sources = Run.Lister.Take(SourceFolder);
    if (sources.Error()) {
        // A folder that could not be read to its end is not copied: say so.
        LogReason(Run.Log, "read folder", SourceFolder, sources.Error());
        return false;
    }
    if (Above.Contains(sources.Identity()))
        return true; // a link back up the tree: passed over
    if (Run.IsJobTarget(SourceFolder, sources.Identity()))
        return false;
    FolderLevel here = Above.Below(sources.Identity());
    const PathString target = StripSeparator(TargetFolder);
    const SyncAction create{ActionKind::CreateFolder, target};
    if (!Run.Carry(&create, [&] {
            return Run.RecordAddedFolder(target) && MakeCopyFolder(Run.Log, target);
        }))
        return false;
    const ExcludeLevel excluded(Run, Above.Excluded, SourceFolder, sources);
    LeaveOutExcluded(Run, here, excluded, SourceFolder, sources, nullptr);
    return CopyEntries(Run, here, SourceFolder, sources, target);
}

bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderLevel* Above) {
    const SyncOptions options;
    SyncRun run(TargetFolder, 0, options);
    const FolderLevel top;
    return CopyFolderTree(run, Above != nullptr ? *Above : top, SourceFolder, TargetFolder).Wait();
}

TreeCount CountFolderTree(const PathString& Folder) {
    TreeCount count;
    fs::FolderReader reader;
    if (reader.Open(Folder, fs::FollowLinks::No))
        return count;
    fs::EntryInfo entry;
    while (reader.Next(entry)) {
        if (!entry.IsFolder || entry.IsLink) {
            ++count.Files;
            continue;
        }
        TreeCount below = CountFolderTree(JoinPath(Folder, entry.Name));
        count.Files += below.Files;
        count.Folders += below.Folders + 1;
    }
    return count;
}

bool DeleteFolderTree(const PathString& Folder, LineSink& Log) {
    TreeCount went;
    return RemoveTreeAt(Folder, Log, went);
}

bool DeleteBackupFile(const PathString& Path, LineSink& Log) {
    TreeCount went;
    return RemoveFile(Path, Log, went);
}

bool TakeFromBackup(SyncRun& Run, const PathString& Path, const TZanFileObj& Entry,
                    TreeCount& Went) {
    if (!Run.KeepsVersions() || (Entry.IsFolder() && Entry.IsLink))
        return Entry.IsFolder() ? RemoveTreeAt(Path, Run.Log, Went)
                                : RemoveFile(Path, Run.Log, Went);
    return Entry.IsFolder() ? MoveTreeAside(Run, Path, Went) : MoveFileAside(Run, Path, Went);
}

} // namespace varnholt
