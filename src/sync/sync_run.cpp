// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_run.h"

#include "platform/path_text.h"
#include "sync/file_copy.h"
#include "sync/folder_overlap.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/version_store.h"

#include <utility>

namespace varnholt {

using platform::PathToText;

// Keeps what one run shares across its walk, together with the bookkeeping of each folder level in
// that walk. SyncRun is built with the target folder, and Start then records the target's identity
// and turns on watching. The target-gone and self-copy checks need that watching before they act.
// Version-store calls do nothing where the options give no store. Each LevelWalk puts its
// CopiesInFlight at the head of the run's Innermost chain for as long as it lives. Below ties late
// results of lower levels back into their level and into the run log.
SyncRun::SyncRun(PathString targetFolder, std::uint8_t flags, const SyncOptions& options)
    : Flags(flags), Options(options), TargetFolder(std::move(targetFolder)) {}

SyncRun::~SyncRun() {
    std::unique_lock lock(Levels.Guard);
    // Blocks until every open level has settled, so no copy in flight still refers to the run's
    // members once they are destroyed.
    Levels.Settled.wait(lock, [this] { return Levels.Unsettled == 0; });
}

void SyncRun::Start(const platform::FolderIdentity& targetIdentity) {
    TargetIdentity = targetIdentity;
    Watching = true;
    // A dry run copies nothing.
    if (DryRun())
        return;
    // Only more than one transfer makes a worker pool. With one, Workers() stays null and copies
    // run on the walk thread.
    if (int transfers = TransfersFor(Options.Transfers, TargetFolder); transfers > 1) {
        CopyThreads.emplace(transfers);
        // A target slow enough to want copies in flight wants its listings read ahead too.
        Lister.ReadAhead(NetworkListings);
    }
}

bool SyncRun::TargetGone(LineSink& log) {
    if (!Watching || DryRun() || platform::FolderExists(TargetFolder))
        return false;
    // exchange returns the old value, so only the first caller on any thread writes the line.
    // Later callers just return true.
    if (!Lost.exchange(true))
        log.Add(TargetGoneLine(TargetFolder));
    return true;
}

namespace {

void LogNeverCopiesItself(LineSink& log, const PathString& sourceFolder) {
    LogCannot(log, "copy", sourceFolder,
              "it leads into the target folder, and a backup never copies itself");
}

} // namespace

bool SyncRun::IsJobTarget(const PathString& sourceFolder,
                          const platform::FolderIdentity& identity) {
    if (!Watching || identity != TargetIdentity)
        return false;
    LogNeverCopiesItself(Log, sourceFolder);
    return true;
}

bool SyncRun::LeadsIntoJobTarget(const PathString& sourceLink) {
    if (!Watching)
        return false;
    // The target's real path is resolved on the first link checked and then reused. Empty means it
    // has not been resolved yet.
    if (RealTargetFolder.empty())
        RealTargetFolder = platform::RealPath(TargetFolder);
    if (!RealFolderWithin(platform::RealPath(sourceLink), RealTargetFolder))
        return false;
    LogNeverCopiesItself(Log, sourceLink);
    return true;
}

const platform::TargetCapabilities& SyncRun::CapabilitiesOf(const PathString& folder,
                                                            std::uint64_t device) {
    if (DryRun())
        return Capabilities.GuessFor(folder, device);
    const platform::TargetCapabilities& kept = Capabilities.For(folder, device);
    if (!kept.KeepsGivenTimes && !TimesNotKeptTold) {
        TimesNotKeptTold = true;
        Log.Add(TimesNotKeptLine(folder));
    }
    return kept;
}

CopyOutcome SyncRun::CopyFile(const PathString& sourceFile, const PathString& targetFile,
                              LineSink& log, const platform::TargetCapabilities& kept) {
    CopyMethod method = Copying;
    bool full = false;
    // The replaced file is moved into the version store. The callback is passed only where the run
    // keeps versions; otherwise an empty SetOldAside is passed.
    const SetOldAside setAside = [this](const PathString& file) {
        return MoveAside(file, VersionEvent::Replaced);
    };
    const bool copied = CopyFileData(sourceFile, targetFile, method, &full, log,
                                     KeepsVersions() ? setAside : SetOldAside(), kept);
    // A fallback method chosen by the copy becomes the run's method for later copies. A copy that
    // ends still on Kernel stores nothing, so it cannot undo a fallback another thread set
    // meanwhile.
    if (method != CopyMethod::Kernel)
        Copying = method;
    // A successful copy wins. Otherwise the full flag tells TargetFull apart from Failed.
    return copied ? CopyOutcome::Copied : full ? CopyOutcome::TargetFull : CopyOutcome::Failed;
}

void SyncRun::LogDeleted(const PathString& path, bool folder, const TreeCount& went) {
    const PathString below = BelowTarget(path);
    // went counts the folder itself, so a folder removed with three files inside gives Entries() 4
    // and logs 3.
    Log.Add(folder ? DeletedFolderLine(below, went.Entries() - 1) : DeletedLine(below));
}

PathString SyncRun::BelowTarget(const PathString& path) const {
    return platform::PathBelow(TargetFolder, path);
}

std::error_code SyncRun::MoveAside(const PathString& path, VersionEvent kind) {
    return KeepsVersions() ? Options.Versions->MoveAside(BelowTarget(path), kind)
                           : std::error_code();
}

std::error_code SyncRun::MoveFolderAside(const PathString& path, TreeCount& moved) {
    return KeepsVersions() ? Options.Versions->MoveFolderAside(BelowTarget(path), moved)
                           : std::error_code();
}

namespace {

bool Recorded(LineSink& log, const PathString& path, std::error_code error) {
    if (error)
        LogReason(log, "record the new entry", path, error);
    return !error;
}

} // namespace

bool SyncRun::RecordAdded(const PathString& path, const TZanFileObj& source) {
    // With no version store this is always true. Otherwise a store error is written as a line and
    // the result is false.
    return !KeepsVersions() || Recorded(Log, path,
                                        Options.Versions->RecordAdded(
                                            BelowTarget(path), source.Size, source.ExactTime));
}

bool SyncRun::RecordAddedFolder(const PathString& path) {
    return !KeepsVersions() ||
           Recorded(Log, path, Options.Versions->RecordAddedFolder(BelowTarget(path)));
}

void CountVisited(const TZanFileObj& entry) {
    if (entry.IsFolder())
        ++SyncProgress.FolderCount;
    else
        ++SyncProgress.FileCount;
}

bool TargetHoldsSize(LineSink& Log, const PathString& SourceFile, std::int64_t Size,
                     const platform::TargetCapabilities& Target) {
    // A LargestFile of zero or less means no known limit. With LargestFile 100, a Size of 100
    // passes and a Size of 150 fails with a line.
    if (Target.LargestFile <= 0 || Size <= Target.LargestFile)
        return true;
    LogCannot(Log, "copy", SourceFile,
              "the target holds files of " + std::to_string(Target.LargestFile) +
                  " bytes at most, and it has " + std::to_string(Size));
    return false;
}

// Copies is declared before Outer, so it begins chained to the current innermost level before
// Outer takes that level and this one becomes innermost.
LevelWalk::LevelWalk(SyncRun& run, const FolderLevel& level, const PathString& sourceFolder,
                     const PathString& targetFolder)
    : Run(run), Level(level),
      Copies(CopiesInFlight::Begin(run, sourceFolder, targetFolder, *level.Target, run.Innermost)),
      Outer(std::exchange(run.Innermost, Copies)) {}

LevelWalk::~LevelWalk() {
    Run.Innermost = std::move(Outer);
    // Left is set only by Leave or LeaveEnded, so a level left another way (an exception passing
    // through) has its copies abandoned.
    if (!Left)
        Copies->Abandon();
}

LevelResult LevelWalk::Leave(std::function<void(bool)> settled) {
    Left = true;
    return Copies->Leave(Result, false, std::move(settled));
}

LevelResult LevelWalk::LeaveEnded() {
    Left = true;
    return Copies->Leave(Result, true);
}

bool LevelWalk::Below(LevelResult below, std::function<void(LineSink&)> failed) {
    if (below.Known())
        return below.Wait();
    // The log place is held now, so the failure line lands where the level below ended, not where
    // its result arrives.
    RunLog::Place* place = failed ? &Run.Log.Hold() : nullptr;
    below.Then([level = Copies, &log = Run.Log, place, failed = std::move(failed)](bool walked) {
        if (!walked)
            level->BelowFailed();
        if (place == nullptr)
            return;
        // Fill runs after the try in every case, so the held place is always filled, whether or
        // not a line was written.
        try {
            if (!walked)
                failed(*place);
        } catch (...) {
            // Out of memory for the line: the failure stands without it.
        }
        log.Fill(*place);
    });
    return true;
}

bool LevelWalk::Ends() {
    if (SyncProgress.SyncAbort)
        return true;
    // The file system is checked only once a failed copy has marked the target lost. An abort ends
    // the walk and leaves Result as it is.
    if (!Run.TargetLost() || !Run.TargetGone(Run.Log))
        return false;
    Result = false;
    return true;
}

bool LevelWalk::Failed() {
    Result = false;
    // The level fails first, then the walk goes on unless the target folder has vanished.
    return !Run.TargetGone(Run.Log);
}

} // namespace varnholt
