// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_folders.h"

#include "platform/path_text.h"
#include "sync/compare.h"
#include "sync/copies_in_flight.h"
#include "sync/exclude_rules.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/folder_overlap.h"
#include "sync/folder_tree.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/sync_run.h"
#include "sync/version_store.h"
#include "sync/windows_names.h"
#include "sync/write_access.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace varnholt {
namespace {

using platform::JoinPath;
using platform::PathToText;
using platform::StripSeparator;

LevelResult WalkFolder(SyncRun& run, const FolderLevel& above, const PathString& SourceFolder,
                       const PathString& TargetFolder);

// The walk of one listed folder pair: the merge of its two sorted listings, entry by entry. A
// step that fails writes its line and the walk goes on with the next entry; the result is false
// once any step failed. Only a stop, or the job's target going away, ends it early.
class PairWalk {
public:
    PairWalk(SyncRun& run, const FolderLevel& here, const PathString& sourceFolder,
             const PathString& targetFolder, const TZanFileList& sources,
             const TZanFileList& targets)
        : Run(run), Here(here), Caps(*here.Target), SourceFolder(sourceFolder),
          TargetFolder(targetFolder), Sources(sources), Targets(targets),
          Mirror((run.Flags & SyncMirror) != 0), Walk(run, here, sourceFolder, targetFolder),
          Ahead(run.Lister) {}

    // The folder's result, which waits for the copies of its files and the folders below.
    LevelResult Go() {
        PassReserved();
        PassUnreadable();
        WantListingsBelow();
        if (!Merge() || !DeleteTail())
            return Walk.LeaveEnded();
        return Walk.Leave();
    }

private:
    void PassReserved();
    void PassUnreadable();
    void WantListingsBelow();
    bool Merge();
    bool DeleteTail();
    int Compare(std::size_t s, std::size_t t) const;
    bool Step(int comparison, std::size_t s, std::size_t t);
    bool BothHold(const TZanFileObj& S, const TZanFileObj& T);
    bool SameFolder(const TZanFileObj& S, const TZanFileObj& T);
    bool SameFile(const TZanFileObj& S, const TZanFileObj& T);
    bool SourceOnly(std::size_t s);
    bool CopyToTarget(ActionKind kind, const TZanFileObj& S, const PathString& targetName, int step,
                      bool atOnce);
    bool Swapped(const TZanFileObj& S);
    bool MakeRoomForSwap(const TZanFileObj& S, const TZanFileObj& T);
    bool RenameToSourceSpelling(const TZanFileObj& S, const TZanFileObj& T);
    bool DeleteTargetEntry(const TZanFileObj& entry);
    std::function<void(LineSink&)> StepLineOf(int comparison) const;
    bool IsSettled(std::size_t index) const { return Holds(Settled, index); }
    static bool Holds(const std::vector<std::size_t>& indices, std::size_t index) {
        return !indices.empty() &&
               std::find(indices.begin(), indices.end(), index) != indices.end();
    }

    SyncRun& Run;
    const FolderLevel& Here;
    const platform::TargetCapabilities& Caps;
    const PathString& SourceFolder;
    const PathString& TargetFolder;
    const TZanFileList& Sources;
    const TZanFileList& Targets;
    const bool Mirror;
    LevelWalk Walk;
    ListingsAhead Ahead;
    // Target entries dealt with out of merge order, as the other half of a swap or as the
    // backup of an unreadable source entry.
    std::vector<std::size_t> Settled;
    // Source entries the walk does not take, for the name they have.
    std::vector<std::size_t> PassedOver;
    std::size_t TailStart = 0; // the first target entry after the last source entry
};

// The reserved folder's name, in any letter case where the target finds names so.
bool IsReservedName(const PathString& name, const platform::TargetCapabilities& caps) {
    auto same = [&caps](char c, char reserved) {
        return c == reserved ||
               (caps.IgnoresCase && c >= 'A' && c <= 'Z' && c - 'A' + 'a' == reserved);
    };
    return std::equal(name.begin(), name.end(), ReservedFolderName.begin(),
                      ReservedFolderName.end(), same);
}

// The target's own folder in its root holds the versions and the marker, no backup: it is
// never compared, replaced or deleted. A source entry of its name there cannot be backed up
// beside it; it is passed over with a line, and the run does not fail for it.
void PairWalk::PassReserved() {
    if (Here.Up != nullptr)
        return;
    for (std::size_t t = 0; t < Targets.Count(); ++t)
        if (IsReservedName(Targets[t].Name, Caps))
            Settled.push_back(t);
    for (std::size_t s = 0; s < Sources.Count(); ++s)
        if (IsReservedName(Sources[s].Name, Caps)) {
            PassedOver.push_back(s);
            Run.Log.Add(ReservedNameLine(JoinPath(SourceFolder, Sources[s].Name)));
        }
}

// A source entry that cannot be read is no absent entry (a link to an unplugged disk, a share
// not mounted, a file kept only in the cloud): what the backup holds under its name stays, and
// the run says why it fails. A link that leads nowhere and was never backed up is passed over.
void PairWalk::PassUnreadable() {
    for (const TZanFileList::Unreadable& entry : Sources.UnreadableEntries()) {
        bool kept = false;
        for (char16_t kind : {u'D', u'F'})
            if (std::size_t found = Targets.Find(kind, entry.Entry); found != Targets.Count()) {
                Settled.push_back(found);
                kept = true;
            }
        if (!kept && entry.Entry.IsLink)
            continue;
        LogCannot(Run.Log, entry.Entry.IsLink ? "follow link" : "read",
                  JoinPath(SourceFolder, entry.Entry.Name),
                  ReasonText(entry.Error) + (kept ? ", so its backup is kept" : ""));
        Walk.Result = false;
    }
}

// The listings of the folders below, both sides, read ahead in the order the walk comes to them.
void PairWalk::WantListingsBelow() {
    for (std::size_t s = 0; s < Sources.Count(); ++s) {
        const TZanFileObj& S = Sources[s];
        if (!S.IsFolder())
            break; // folders sort first
        Ahead.Want(JoinPath(SourceFolder, S.Name));
        if (std::size_t t = Targets.Find(u'D', S); t != Targets.Count())
            Ahead.Want(JoinPath(TargetFolder, Targets[t].Name));
    }
}

// Runs through the source listing in merge order. False when the walk ended early.
bool PairWalk::Merge() {
    const std::size_t sourceCount = Sources.Count();
    std::size_t s = 0;
    std::size_t t = 0;
    while (true) {
        if (Walk.Ends())
            return false;
        Ahead.Refill();
        const int comparison = Compare(s, t);
        if (!Step(comparison, s, t)) {
            LogStepLine(Run.Log, comparison, SourceFolder, TargetFolder);
            if (!Walk.Failed())
                return false;
        }
        if (comparison <= 0)
            ++s;
        if (comparison >= 0)
            ++t;
        if (sourceCount == 0 || s >= sourceCount)
            break;
    }
    TailStart = t;
    return true;
}

// The target entries after the last source entry. A failed deletion writes no line at this
// level. False when the walk ended early.
bool PairWalk::DeleteTail() {
    for (std::size_t t = TailStart; t < Targets.Count(); ++t) {
        if (Walk.Ends())
            return false;
        if (Mirror && !IsSettled(t) && !DeleteTargetEntry(Targets[t]) && !Walk.Failed())
            return false;
    }
    return true;
}

int PairWalk::Compare(std::size_t s, std::size_t t) const {
    if (Sources.Count() == 0)
        return 1;
    return t >= Targets.Count() ? -1 : CompareFileObj(Sources[s], Targets[t], Caps);
}

// One step of the merge; false when it failed.
bool PairWalk::Step(int comparison, std::size_t s, std::size_t t) {
    if (comparison <= 0 && Holds(PassedOver, s))
        return true; // a target entry of the same name is the reserved one, settled already
    if (comparison == 0)
        return BothHold(Sources[s], Targets[t]);
    if (comparison < 0)
        return SourceOnly(s);
    return !Mirror || IsSettled(t) || DeleteTargetEntry(Targets[t]);
}

bool PairWalk::BothHold(const TZanFileObj& S, const TZanFileObj& T) {
    if (!(S.IsFolder() ? SameFolder(S, T) : SameFile(S, T)))
        return false;
    // A name changed in letter case alone, on a target that takes both spellings for one name:
    // the backup takes the new spelling and is never deleted for it.
    return S.Name == T.Name || SyncProgress.SyncAbort || RenameToSourceSpelling(S, T);
}

bool PairWalk::SameFolder(const TZanFileObj& S, const TZanFileObj& T) {
    ++SyncProgress.FolderCount;
    const PathString source = JoinPath(SourceFolder, S.Name);
    const PathString target = JoinPath(TargetFolder, T.Name);
    if (S.IsLink && Run.LeadsIntoJobTarget(source))
        return false;
    // Mirroring through a link would delete in the folder it leads to, outside the target: the
    // link goes and a real folder takes its place.
    if (Mirror && T.IsLink)
        return DeleteTargetEntry(T) &&
               Walk.Below(CopyFolderTree(Run, Here, source, target), StepLineOf(0));
    LevelResult below = WalkFolder(Run, Here, source, target);
    // The walk goes on while the folder's copies are in flight, unless the folder itself is to
    // change once they are in: its mode, or the letter case of its name.
    const bool modeDiffers = FolderModeDiffers(S.Attr, T.Attr, Caps);
    if (!modeDiffers && S.Name == T.Name)
        return Walk.Below(std::move(below), StepLineOf(0));
    if (!below.Wait())
        return false;
    // Only a folder whose walk went through: one that could not be read tells nothing of what
    // its backup should be.
    if (!SyncProgress.SyncAbort && modeDiffers) {
        const SyncAction mode{ActionKind::FolderMode, target};
        Run.Carry(&mode, [&] {
            CopyFolderMode(target, S.Attr, T.Attr, Caps);
            return true;
        });
    }
    return true;
}

bool PairWalk::SameFile(const TZanFileObj& S, const TZanFileObj& T) {
    ++SyncProgress.FileCount;
    // A copy that a new spelling follows is made at once: the rename waits for it.
    return !FileObjDiffers(S, T, Caps) ||
           CopyToTarget(ActionKind::Replace, S, T.Name, 0, S.Name != T.Name);
}

bool PairWalk::SourceOnly(std::size_t s) {
    const TZanFileObj& S = Sources[s];
    const PathString source = JoinPath(SourceFolder, S.Name);
    CountVisited(S);
    if (IsCaseTwin(Run.Log, SourceFolder, Sources, s, Caps) ||
        TargetRefusesName(Run.Log, SourceFolder, S.Name, Caps))
        return false;
    if (S.IsFolder())
        return !(S.IsLink && Run.LeadsIntoJobTarget(source)) && Swapped(S) &&
               Walk.Below(CopyFolderTree(Run, Here, source, JoinPath(TargetFolder, S.Name)),
                          StepLineOf(-1));
    // In mirror mode a folder of the file's name sorted first and has gone already.
    return (Mirror || Swapped(S)) && CopyToTarget(ActionKind::Copy, S, S.Name, -1, false);
}

// Copies one file of the source over the target's, or as a new one: at once, or in flight,
// where a failure writes the walk's line for the step (its comparison) in its place.
bool PairWalk::CopyToTarget(ActionKind kind, const TZanFileObj& S, const PathString& targetName,
                            int step, bool atOnce) {
    const PathString source = JoinPath(SourceFolder, S.Name);
    if (!TargetHoldsSize(Run.Log, source, S.Size, Caps))
        return false;
    const SyncAction copy{kind, JoinPath(TargetFolder, targetName), S.Size};
    return Run.Carry(&copy, [&] {
        if (kind == ActionKind::Copy && !Run.RecordAdded(copy.Path, S))
            return false;
        if (atOnce)
            return Run.CopyFile(source, copy.Path, Run.Log, Caps) == CopyOutcome::Copied;
        return Walk.Copies->Start({source, copy.Path, step});
    });
}

// The target entry of the other kind with the source entry's name, made room for.
bool PairWalk::Swapped(const TZanFileObj& S) {
    std::size_t other = Targets.Find(S.IsFolder() ? u'F' : u'D', S);
    if (other == Targets.Count() || IsSettled(other))
        return true;
    Settled.push_back(other);
    return MakeRoomForSwap(S, Targets[other]);
}

// A source entry whose name the target holds as the other kind (a folder where the backup has
// a file, or the other way round). Mirror mode removes the target's entry, so the source's can
// take its place in the same run; copy mode deletes nothing, so the step fails and says why.
bool PairWalk::MakeRoomForSwap(const TZanFileObj& S, const TZanFileObj& T) {
    if (Mirror)
        return DeleteTargetEntry(T);
    LogCannot(Run.Log, "copy", JoinPath(SourceFolder, S.Name),
              std::string("the backup has ") + (T.IsFolder() ? "a folder" : "a file") +
                  " of that name, and copy mode deletes nothing");
    return false;
}

// Gives a backup entry the letter case of its source's name.
bool PairWalk::RenameToSourceSpelling(const TZanFileObj& S, const TZanFileObj& T) {
    const PathString from = JoinPath(TargetFolder, T.Name);
    const PathString path = JoinPath(TargetFolder, S.Name);
    const SyncAction rename{ActionKind::Rename, path};
    return Run.Carry(&rename, [&] {
        if (std::error_code error =
                WithWriteAccess(path, [&] { return platform::RenameEntry(from, path); })) {
            LogReason(Run.Log, "rename", from, error);
            return false;
        }
        return true;
    });
}

bool PairWalk::DeleteTargetEntry(const TZanFileObj& entry) {
    const PathString path = JoinPath(TargetFolder, entry.Name);
    // A link goes itself, never what it leads to.
    const bool tree = entry.IsFolder() && !entry.IsLink;
    SyncAction action{tree ? ActionKind::DeleteFolder : ActionKind::Delete, path};
    if (tree && Run.Tells()) {
        TreeCount below = CountFolderTree(path);
        action.Files = below.Files;
        action.Folders = below.Folders;
    }
    TreeCount went;
    if (!Run.Carry(&action, [&] { return TakeFromBackup(Run, path, entry, went); }))
        return false;
    // A real run names what it removed; an entry gone before the run came to it was not.
    if (!Run.DryRun() && went.Entries() > 0)
        Run.LogDeleted(path, tree, went);
    return true;
}

// The walk's line for a step of this level that failed, for a step whose failure comes later.
std::function<void(LineSink&)> PairWalk::StepLineOf(int comparison) const {
    return [comparison, source = SourceFolder, target = TargetFolder](LineSink& log) {
        LogStepLine(log, comparison, source, target);
    };
}

// The two listings of a folder pair, read at once, the target's on the run's helper: on a
// network target most of a listing's time is waiting for answers. Every decision stays on the
// walk's thread.
struct ListedPair {
    TZanFileList Sources;
    TZanFileList Targets;
};

ListedPair ListPair(SyncRun& run, const PathString& SourceFolder, const PathString& TargetFolder) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFolder));
    run.Lister.Start(TargetFolder);
    // In this order: the source is listed here (unless it was read ahead) while the helper
    // lists the target.
    TZanFileList sources = run.Lister.Take(SourceFolder);
    return {std::move(sources), run.Lister.Take(TargetFolder)};
}

// Housekeeping of the run's own files, no step of the job's.
void RemoveLeftovers(const SyncRun& run, const PathString& TargetFolder,
                     const TZanFileList& targets) {
    for (const PathString& name : targets.LeftoverTempFiles()) {
        const PathString leftover = JoinPath(TargetFolder, name);
        run.Carry(nullptr, [&] {
            WithWriteAccess(leftover, [&] { return platform::DeleteFile(leftover); });
            return true;
        });
    }
}

// Walks a listed folder pair as the level `here`.
LevelResult WalkListed(SyncRun& run, FolderLevel here, const PathString& SourceFolder,
                       const PathString& TargetFolder, ListedPair& pair) {
    // The target of a dry run that the run would create, walked as the empty folder it is then.
    const bool planned = run.DryRun() && pair.Targets.Error() &&
                         platform::KindOf(pair.Targets.Error()) == platform::FailureKind::NotFound;
    // A folder that cannot be read is not an empty one: deleting its counterpart's content
    // would destroy the backup.
    if (pair.Sources.Error() || (pair.Targets.Error() && !planned)) {
        if (pair.Sources.Error())
            LogReason(run.Log, "read folder", SourceFolder, pair.Sources.Error());
        else
            LogReason(run.Log, "read folder", TargetFolder, pair.Targets.Error());
        LogStepLine(run.Log, 0, SourceFolder, TargetFolder);
        return false;
    }
    RemoveLeftovers(run, TargetFolder, pair.Targets);
    const ExcludeLevel excluded(run, here.Excluded, SourceFolder, pair.Sources);
    LeaveOutExcluded(run, here, excluded, SourceFolder, pair.Sources, &pair.Targets);
    if (pair.Sources.Count() == 0 && pair.Targets.Count() == 0)
        return true;
    here.Target = &run.CapabilitiesOf(TargetFolder, pair.Targets.Identity().Device);
    try {
        return PairWalk(run, here, SourceFolder, TargetFolder, pair.Sources, pair.Targets).Go();
    } catch (...) {
        // A step that threw (out of memory) ends this folder's walk as a failure.
        LogThrown(run.Log, "go on in", SourceFolder);
        return false;
    }
}

// A folder pair below the top level.
LevelResult WalkFolder(SyncRun& run, const FolderLevel& above, const PathString& SourceFolder,
                       const PathString& TargetFolder) {
    ListedPair pair = ListPair(run, SourceFolder, TargetFolder);
    if (!pair.Sources.Error() && above.Contains(pair.Sources.Identity()))
        return true; // a link back up the tree: passed over
    if (!pair.Sources.Error() && run.IsJobTarget(SourceFolder, pair.Sources.Identity()))
        return false;
    return WalkListed(run, above.Below(pair.Sources.Identity()), SourceFolder, TargetFolder, pair);
}

// Whether anything at all stands in the folder; one that cannot be read counts as holding
// something, since nothing is known of it.
} // namespace

bool HoldsEntries(const PathString& folder) {
    platform::FolderReader reader;
    if (reader.Open(folder, platform::FollowLinks::No))
        return true;
    const PathString reserved(ReservedFolderName.begin(), ReservedFolderName.end());
    platform::EntryInfo entry;
    while (reader.Next(entry))
        if (entry.Name != reserved)
            return true;
    return static_cast<bool>(reader.Error());
}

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
    const bool targetThere = platform::FolderExists(TargetFolder);
    const bool targetIsFile = !targetThere && platform::EntryExists(StripSeparator(TargetFolder));
    if (!targetThere && !targetIsFile) {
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
        AddLogLine(targetIsFile ? TargetIsAFileLine(TargetFolder)
                                : TargetNotReachableLine(TargetFolder));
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
        return SyncFolderPair(SourceFolder, TargetFolder, Flags, Options);
    } catch (...) {
        LogThrown("go on in", SourceFolder);
        return false;
    }
}

bool SyncFolderPair(const PathString& SourceFolder, const PathString& TargetFolder,
                    std::uint8_t Flags, const SyncOptions& Options) {
    SyncRun run(TargetFolder, Flags, Options);
    ListedPair pair = ListPair(run, SourceFolder, TargetFolder);
    // The walk watches the target it was given from its top level down.
    run.Start(pair.Targets.Identity());
    return WalkListed(run, FolderLevel{pair.Sources.Identity()}, SourceFolder, TargetFolder, pair)
        .Wait();
}

} // namespace varnholt
