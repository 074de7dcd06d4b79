#include "sync/sync_folders.h"

#include "platform/path_text.h"
#include "sync/copies_in_flight.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/folder_overlap.h"
#include "sync/listing_helper.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/write_access.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varnholt {
namespace {

using platform::JoinPath;
using platform::PathToText;
using platform::StripSeparator;

bool DeleteTargetEntry(const FolderChain& here, const PathString& TargetFolder,
                       const TZanFileObj& entry) {
    const PathString path = JoinPath(TargetFolder, entry.Name);
    // A link goes itself, never what it leads to.
    const bool tree = entry.IsFolder() && !entry.IsLink;
    SyncAction action{tree ? ActionKind::DeleteFolder : ActionKind::Delete, path};
    if (tree && here.Tells()) {
        TreeCount below = CountFolderTree(path);
        action.Files = below.Files;
        action.Folders = below.Folders;
    }
    return here.Carry(&action, [&] {
        return entry.IsFolder() ? DeleteFolderTree(path) : DeleteBackupFile(path);
    });
}

// Copies one file of the source over the target's, or as a new one: at once, or in flight,
// where a failure writes the walk's line for the step in its place.
bool CopyToTarget(const FolderChain& here, CopiesInFlight* copies, ActionKind kind,
                  const PathString& source, const PathString& target, const TZanFileObj& S,
                  std::function<void()> failedStep) {
    if (!TargetHoldsSize(source, S.Size, *here.Target))
        return false;
    return here.StartCopy(copies, SyncAction{kind, target, S.Size}, source, std::move(failedStep));
}

// A source entry whose name the target holds as the other kind (a folder where the backup has
// a file, or the other way round). Mirror mode removes the target's entry, so the source's can
// take its place in the same run; copy mode deletes nothing, so the step fails and says why.
bool MakeRoomForSwap(const FolderChain& here, const PathString& SourceFolder,
                     const PathString& TargetFolder, const TZanFileObj& S, const TZanFileObj& T,
                     bool mirror) {
    if (mirror)
        return DeleteTargetEntry(here, TargetFolder, T);
    LogCannot("copy", JoinPath(SourceFolder, S.Name),
              std::string("the backup has ") + (T.IsFolder() ? "a folder" : "a file") +
                  " of that name, and copy mode deletes nothing");
    return false;
}

// Gives a backup entry the letter case of its source's name.
bool RenameToSourceSpelling(const PathString& TargetFolder, const PathString& from,
                            const PathString& to) {
    const PathString path = JoinPath(TargetFolder, to);
    if (std::error_code error = WithWriteAccess(
            path, [&] { return platform::RenameEntry(JoinPath(TargetFolder, from), path); })) {
        LogReason("rename", JoinPath(TargetFolder, from), error);
        return false;
    }
    return true;
}

// The merge of the two sorted listings. A step that fails writes its line and the walk goes on
// with the next entry; the result is false once any step failed. Only a stop, or the job's
// target going away, ends it early.
bool WalkPair(const PathString& SourceFolder, const PathString& TargetFolder, std::uint8_t Flags,
              const TZanFileList& sources, const TZanFileList& targets, const FolderChain& here) {
    const bool mirror = (Flags & SyncMirror) != 0;
    const platform::TargetCapabilities& caps = *here.Target;
    const std::size_t sourceCount = sources.Count();
    const std::size_t targetCount = targets.Count();
    std::size_t s = 0;
    std::size_t t = 0;
    bool result = true;
    CopiesInFlight copies(here.Workers(), TargetFolder);
    // A copy in flight that fails writes the line the walk writes for a failed step.
    auto failedStep = [&](int comparison) -> std::function<void()> {
        return [comparison, SourceFolder, TargetFolder] {
            LogStepLine(comparison, SourceFolder, TargetFolder);
        };
    };
    // Target entries dealt with out of merge order, as the other half of a swap.
    std::vector<std::size_t> settled;
    auto isSettled = [&](std::size_t index) {
        return !settled.empty() &&
               std::find(settled.begin(), settled.end(), index) != settled.end();
    };
    // The target entry of the other kind with the source entry's name, made room for.
    auto swapped = [&](const TZanFileObj& S) {
        std::size_t other = targets.Find(S.IsFolder() ? u'F' : u'D', S);
        if (other == targetCount || isSettled(other))
            return true;
        settled.push_back(other);
        return MakeRoomForSwap(here, SourceFolder, TargetFolder, S, targets[other], mirror);
    };

    // A source entry that cannot be read is no absent entry (a link to an unplugged disk, a
    // share not mounted, a file kept only in the cloud): what the backup holds under its name
    // stays, and the run says why it fails. A link that leads nowhere and was never backed up
    // is passed over.
    for (const TZanFileList::Unreadable& entry : sources.UnreadableEntries()) {
        bool kept = false;
        for (char16_t kind : {u'D', u'F'})
            if (std::size_t found = targets.Find(kind, entry.Entry); found != targetCount) {
                settled.push_back(found);
                kept = true;
            }
        if (!kept && entry.Entry.IsLink)
            continue;
        LogCannot(entry.Entry.IsLink ? "follow link" : "read",
                  JoinPath(SourceFolder, entry.Entry.Name),
                  ReasonText(entry.Error) + (kept ? ", so its backup is kept" : ""));
        result = false;
    }

    // Main phase: runs through the source listing in merge order.
    while (true) {
        if (SyncProgress.SyncAbort)
            return result;
        int comparison = sourceCount == 0   ? 1
                         : t >= targetCount ? -1
                                            : CompareFileObj(sources[s], targets[t], caps);
        bool done = true;
        if (comparison == 0) {
            const TZanFileObj& S = sources[s];
            const TZanFileObj& T = targets[t];
            if (S.IsFolder()) {
                ++SyncProgress.FolderCount;
                PathString target = JoinPath(TargetFolder, T.Name);
                if (S.IsLink && here.LeadsIntoJobTarget(JoinPath(SourceFolder, S.Name))) {
                    done = false;
                } else if (mirror && T.IsLink) {
                    // Mirroring through a link would delete in the folder it leads to, outside
                    // the target: the link goes and a real folder takes its place.
                    done = DeleteTargetEntry(here, TargetFolder, T) &&
                           CopyFolderTree(JoinPath(SourceFolder, S.Name), target, &here);
                } else {
                    done = SyncFolderPair(JoinPath(SourceFolder, S.Name), target, Flags, &here);
                    // Only a folder whose walk went through: one that could not be read tells
                    // nothing of what its backup should be.
                    if (done && !SyncProgress.SyncAbort &&
                        FolderModeDiffers(S.Attr, T.Attr, caps)) {
                        const SyncAction mode{ActionKind::FolderMode, target};
                        here.Carry(&mode, [&] {
                            CopyFolderMode(target, S.Attr, T.Attr, caps);
                            return true;
                        });
                    }
                }
            } else {
                ++SyncProgress.FileCount;
                const PathString source = JoinPath(SourceFolder, S.Name);
                // A copy that a new spelling follows is made at once: the rename waits for it.
                if (FileObjDiffers(S, T, caps))
                    done = CopyToTarget(here, S.Name != T.Name ? nullptr : &copies,
                                        ActionKind::Replace, source, JoinPath(TargetFolder, T.Name),
                                        S, failedStep(0));
            }
            // A name changed in letter case alone, on a target that takes both spellings for
            // one name: the backup takes the new spelling and is never deleted for it.
            if (done && S.Name != T.Name && !SyncProgress.SyncAbort) {
                const SyncAction rename{ActionKind::Rename, JoinPath(TargetFolder, S.Name)};
                done = here.Carry(
                    &rename, [&] { return RenameToSourceSpelling(TargetFolder, T.Name, S.Name); });
            }
        } else if (comparison < 0) {
            const TZanFileObj& S = sources[s];
            const PathString source = JoinPath(SourceFolder, S.Name);
            CountVisited(S);
            if (IsCaseTwin(SourceFolder, sources, s, caps)) {
                done = false;
            } else if (S.IsFolder()) {
                done = !(S.IsLink && here.LeadsIntoJobTarget(source)) && swapped(S) &&
                       CopyFolderTree(source, JoinPath(TargetFolder, S.Name), &here);
            } else {
                // In mirror mode a folder of the file's name sorted first and has gone already.
                done = (mirror || swapped(S)) &&
                       CopyToTarget(here, &copies, ActionKind::Copy, source,
                                    JoinPath(TargetFolder, S.Name), S, failedStep(-1));
            }
        } else if (mirror && !isSettled(t)) {
            done = DeleteTargetEntry(here, TargetFolder, targets[t]);
        }
        if (!done) {
            LogStepLine(comparison, SourceFolder, TargetFolder);
            result = false;
            if (here.TargetGone())
                return false;
        } else if (copies.NewFailure()) {
            result = false;
            if (here.TargetGone())
                return false;
        }
        if (comparison <= 0)
            ++s;
        if (comparison >= 0)
            ++t;
        if (sourceCount == 0 || s >= sourceCount)
            break;
    }

    // Tail phase: the target entries after the last source entry. A failed deletion writes no
    // line at this level.
    for (; t < targetCount; ++t) {
        if (SyncProgress.SyncAbort)
            return result;
        if (mirror && !isSettled(t) && !DeleteTargetEntry(here, TargetFolder, targets[t])) {
            result = false;
            if (here.TargetGone())
                return false;
        }
    }
    // The folder's result waits for the copies of its files.
    return copies.Settle() && result;
}

// Whether anything at all stands in the folder; one that cannot be read counts as holding
// something, since nothing is known of it.
bool HoldsEntries(const PathString& folder) {
    platform::FolderReader reader;
    if (reader.Open(folder, platform::FollowLinks::No))
        return true;
    platform::EntryInfo entry;
    return reader.Next(entry) || reader.Error();
}

} // namespace

std::string EmptySourceRefusal(const PathString& SourceFolder, const PathString& TargetFolder,
                               std::uint8_t Flags) {
    if ((Flags & SyncMirror) == 0 || (Flags & SyncAllowEmptySource) != 0 ||
        HoldsEntries(SourceFolder) || !HoldsEntries(TargetFolder))
        return {};
    return "source folder is empty, its backup is kept: " + PathToText(TargetFolder);
}

bool SyncFolders(const PathString& SourceFolder, const PathString& TargetFolder, std::uint8_t Flags,
                 const SyncOptions& Options) {
    CopyBufferScope buffer;
    // A dry run over a target that is not there yet walks it as the empty folder the run
    // would create: where the folder to hold it is there.
    bool planned = false;
    if (!platform::FolderExists(TargetFolder)) {
        const SyncAction create{ActionKind::CreateFolder, StripSeparator(TargetFolder)};
        CarryOut(&Options, &create, [&] {
            platform::CreateFolder(create.Path);
            return true;
        });
        planned = Options.DryRun && platform::FolderExists(platform::ParentFolder(create.Path));
    }
    if (!platform::FolderExists(SourceFolder)) {
        AddLogLine(SourceNotReachableLine(SourceFolder));
        return false;
    }
    if (!planned && !platform::FolderExists(TargetFolder)) {
        AddLogLine(TargetNotReachableLine(TargetFolder));
        return false;
    }
    if (std::string overlap = FolderOverlap(SourceFolder, TargetFolder); !overlap.empty()) {
        AddLogLine(MessageLine(overlap));
        return false;
    }
    if (std::string empty = planned ? "" : EmptySourceRefusal(SourceFolder, TargetFolder, Flags);
        !empty.empty()) {
        AddLogLine(MessageLine(empty));
        return false;
    }
    try {
        return SyncFolderPair(SourceFolder, TargetFolder, Flags, nullptr, &Options);
    } catch (...) {
        LogThrown("go on in", SourceFolder);
        return false;
    }
}

bool SyncFolderPair(const PathString& SourceFolder, const PathString& TargetFolder,
                    std::uint8_t Flags, const FolderChain* Above, const SyncOptions* Options) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    // The two listings are read at once, the target's on a helper: on a network target most of
    // a listing's time is waiting for answers. Every decision stays on this thread. The top
    // level makes the helper that every level below it uses.
    ListingHelper* lister =
        Above != nullptr && Above->Job != nullptr ? Above->Job->Lister : nullptr;
    std::optional<ListingHelper> runLister;
    if (lister == nullptr)
        lister = &runLister.emplace();
    lister->Start(TargetFolder);
    const TZanFileList sources(SourceFolder);
    const TZanFileList targets = lister->Take();
    if (!sources.Error() && Above != nullptr && Above->Contains(sources.Identity()))
        return true; // a link back up the tree: passed over
    if (!sources.Error() && Above != nullptr &&
        Above->IsJobTarget(SourceFolder, sources.Identity()))
        return false;
    if (Above != nullptr)
        Options = Above->Job != nullptr ? Above->Job->Options : nullptr;
    // The target of a dry run that the run would create, walked as the empty folder it is then.
    const bool planned = Options != nullptr && Options->DryRun && targets.Error() &&
                         platform::KindOf(targets.Error()) == platform::FailureKind::NotFound;
    // A folder that cannot be read is not an empty one: deleting its counterpart's content
    // would destroy the backup.
    if (sources.Error() || (targets.Error() && !planned)) {
        if (sources.Error())
            LogReason("read folder", SourceFolder, sources.Error());
        else
            LogReason("read folder", TargetFolder, targets.Error());
        LogStepLine(0, SourceFolder, TargetFolder);
        return false;
    }
    // The walk's top level watches the target it was given; the levels below share that watch.
    std::optional<JobTarget> job;
    if (Above == nullptr) {
        job.emplace(TargetFolder, targets.Identity(), Options);
        job->Lister = lister;
    }
    FolderChain here = Above != nullptr ? Above->Below(sources.Identity())
                                        : FolderChain{sources.Identity(), nullptr, &*job};
    // Housekeeping of the run's own files, no step of the job's.
    for (const PathString& name : targets.LeftoverTempFiles()) {
        const PathString leftover = JoinPath(TargetFolder, name);
        here.Carry(nullptr, [&] {
            WithWriteAccess(leftover, [&] { return platform::DeleteFile(leftover); });
            return true;
        });
    }
    if (sources.Count() == 0 && targets.Count() == 0)
        return true;
    here.Target = &here.Job->CapabilitiesOf(TargetFolder, targets.Identity().Device);
    // The run's file copies go to workers, made once at its top level. A dry run copies
    // nothing.
    std::optional<CopyWorkers> workers;
    if (Above == nullptr && !job->DryRun()) {
        if (int transfers = TransfersFor(Options != nullptr ? Options->Transfers : 0, TargetFolder);
            transfers > 1)
            job->Workers = &workers.emplace(transfers);
    }
    try {
        return WalkPair(SourceFolder, TargetFolder, Flags, sources, targets, here);
    } catch (...) {
        // A step that threw (out of memory) ends this folder's walk as a failure.
        LogThrown("go on in", SourceFolder);
        return false;
    }
}

} // namespace varnholt
