#include "sync/folder_tree.h"

#include "platform/path_text.h"
#include "sync/file_copy.h"
#include "sync/folder_overlap.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/write_access.h"

#include <vector>

namespace varnholt {
namespace {

namespace fs = platform;
using platform::JoinPath;
using platform::PathToText;
using platform::StripSeparator;

bool RemoveFile(const PathString& path) {
    if (std::error_code error = WithWriteAccess(path, [&] { return fs::DeleteFile(path); })) {
        LogReason("delete", path, error);
        return false;
    }
    ++SyncProgress.DeletedFiles;
    return true;
}

bool RemoveTree(const PathString& Folder) {
    if (fs::IsLink(Folder))
        return RemoveFile(Folder); // the link goes, never what it leads to
    std::vector<PathString> folders;
    std::vector<PathString> others;
    {
        // A read-only folder is opened up first: everything in it goes.
        fs::MakeWritable(Folder);
        fs::FolderReader reader;
        if (std::error_code error = reader.Open(Folder, fs::FollowLinks::No)) {
            if (fs::KindOf(error) == fs::FailureKind::NotFound)
                return true;
            LogReason("delete folder", Folder, error);
            return false;
        }
        fs::EntryInfo entry;
        while (reader.Next(entry))
            (entry.IsFolder ? folders : others).push_back(std::move(entry.Name));
    }
    bool result = true;
    for (const PathString& name : folders)
        result = RemoveTree(JoinPath(Folder, name)) && result;
    for (const PathString& name : others)
        result = RemoveFile(JoinPath(Folder, name)) && result;
    if (std::error_code error = WithWriteAccess(Folder, [&] { return fs::RemoveFolder(Folder); })) {
        // Whatever stayed inside has been told already.
        if (result)
            LogReason("delete folder", Folder, error);
        return false;
    }
    ++SyncProgress.DeletedFolders;
    return result;
}

} // namespace

bool JobTarget::Gone() {
    if (DryRun() || fs::FolderExists(Folder))
        return false;
    if (!Reported)
        AddLogLine(TargetGoneLine(Folder));
    Reported = true;
    return true;
}

namespace {

void LogNeverCopiesItself(const PathString& sourceFolder) {
    LogCannot("copy", sourceFolder,
              "it leads into the target folder, and a backup never copies itself");
}

} // namespace

bool JobTarget::Is(const PathString& sourceFolder, const fs::FolderIdentity& identity) {
    if (identity != Identity)
        return false;
    LogNeverCopiesItself(sourceFolder);
    return true;
}

bool JobTarget::HoldsLinkTarget(const PathString& sourceLink) {
    if (RealFolder.empty())
        RealFolder = fs::RealPath(Folder);
    if (!RealFolderWithin(fs::RealPath(sourceLink), RealFolder))
        return false;
    LogNeverCopiesItself(sourceLink);
    return true;
}

CopyOutcome CopyByMethodOf(JobTarget* job, const PathString& sourceFile,
                           const PathString& targetFile) {
    CopyMethod method = job != nullptr ? job->Copying.load() : CopyMethod::Kernel;
    bool full = false;
    const bool copied = CopyFileData(sourceFile, targetFile, method, &full);
    if (job != nullptr && method != CopyMethod::Kernel)
        job->Copying = method;
    return copied ? CopyOutcome::Copied : full ? CopyOutcome::TargetFull : CopyOutcome::Failed;
}

bool TargetHoldsSize(const PathString& SourceFile, std::int64_t Size,
                     const fs::TargetCapabilities& Target) {
    if (Target.LargestFile <= 0 || Size <= Target.LargestFile)
        return true;
    LogCannot("copy", SourceFile,
              "the target holds files of " + std::to_string(Target.LargestFile) +
                  " bytes at most, and it has " + std::to_string(Size));
    return false;
}

void CopyFolderMode(const PathString& TargetFolder, std::int32_t SourceAttr,
                    std::int32_t TargetAttr, const fs::TargetCapabilities& Target) {
    if (FolderModeDiffers(SourceAttr, TargetAttr, Target))
        fs::SetAttributes(TargetFolder, SourceAttr);
}

namespace {

// Creates a folder of a tree copy; one that is there already will do.
bool MakeCopyFolder(const PathString& target) {
    std::error_code made = fs::CreateFolder(target);
    if (fs::FolderExists(target))
        return true;
    LogReason("create folder", target,
              made ? made : std::make_error_code(std::errc::not_a_directory));
    return false;
}

} // namespace

void CountVisited(const TZanFileObj& entry) {
    if (entry.IsFolder())
        ++SyncProgress.FolderCount;
    else
        ++SyncProgress.FileCount;
}

namespace {

// Copies the entries of a source folder into its new copy. Its result waits for the copies of
// its files.
bool CopyEntries(const PathString& SourceFolder, const TZanFileList& sources,
                 const PathString& target, const FolderChain& here) {
    bool result = true;
    // An entry that cannot be read stays out of the copy; a link that leads nowhere has nothing
    // to copy and nothing in the way.
    for (const TZanFileList::Unreadable& entry : sources.UnreadableEntries()) {
        if (entry.Entry.IsLink)
            continue;
        LogReason("read", JoinPath(SourceFolder, entry.Entry.Name), entry.Error);
        result = false;
    }
    CopiesInFlight copies(here.Workers(), target);
    for (std::size_t i = 0; i < sources.Count(); ++i) {
        if (SyncProgress.SyncAbort)
            return result;
        const TZanFileObj& entry = sources[i];
        const PathString source = JoinPath(SourceFolder, entry.Name);
        CountVisited(entry);
        bool copied;
        if (IsCaseTwin(SourceFolder, sources, i, *here.Target)) {
            copied = false;
        } else if (!entry.IsFolder()) {
            const SyncAction copy{ActionKind::Copy, JoinPath(target, entry.Name), entry.Size};
            copied = TargetHoldsSize(source, entry.Size, *here.Target) &&
                     here.StartCopy(&copies, copy, source);
        } else {
            copied = !(entry.IsLink && here.LeadsIntoJobTarget(source)) &&
                     CopyFolderTree(source, JoinPath(target, entry.Name), &here);
        }
        if (!copied || copies.NewFailure()) {
            // The copy goes on with the next entry, unless the target itself has gone.
            result = false;
            if (here.TargetGone())
                return false;
        }
    }
    return copies.Settle() && result;
}

} // namespace

bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderChain* Above) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    // Read in the walk's order, so that of two names that differ in letter case alone the same
    // one is copied as the walk of the next run keeps.
    const TZanFileList sources(SourceFolder);
    if (sources.Error()) {
        // A folder that could not be read to its end is not copied: say so.
        LogReason("read folder", SourceFolder, sources.Error());
        return false;
    }
    if (Above != nullptr && Above->Contains(sources.Identity()))
        return true; // a link back up the tree: passed over
    if (Above != nullptr && Above->IsJobTarget(SourceFolder, sources.Identity()))
        return false;
    const FolderChain here =
        Above != nullptr ? Above->Below(sources.Identity()) : FolderChain{sources.Identity()};
    const PathString target = StripSeparator(TargetFolder);
    const SyncAction create{ActionKind::CreateFolder, target};
    if (!here.Carry(&create, [&] { return MakeCopyFolder(target); }))
        return false;

    const bool result = CopyEntries(SourceFolder, sources, target, here);
    if (result && !SyncProgress.SyncAbort && here.Target->KeptAttributes != 0) {
        // The last touch of the folder created above: no step of its own.
        here.Carry(nullptr, [&] {
            std::int32_t sourceAttr = 0;
            std::int32_t targetAttr = 0;
            if (!fs::GetAttributes(SourceFolder, sourceAttr) &&
                !fs::GetAttributes(target, targetAttr))
                CopyFolderMode(target, sourceAttr, targetAttr, *here.Target);
            return true;
        });
    }
    return result;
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

bool DeleteFolderTree(const PathString& FolderGiven) {
    // A final separator would make the link tests follow a link to a folder, and the removal
    // would empty the folder the link points to.
    return RemoveTree(StripSeparator(FolderGiven));
}

bool DeleteBackupFile(const PathString& Path) {
    return RemoveFile(Path);
}

} // namespace varnholt
