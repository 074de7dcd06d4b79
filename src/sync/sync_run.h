// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One run of the engine and the folder levels of its walk. The run holds what every level
// shares: what it was asked (mode, observer, dry run), the job's target folder, what each
// target file system keeps, the listing helper, the copy workers and the run log. Each level
// gets the run and its own place in the chain of folders being walked.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/copies_in_flight.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/listing_helper.h"
#include "sync/run_log.h"
#include "sync/sync_action.h"
#include "sync/target_probe.h"
#include "sync/tree_count.h"
#include "sync/version_manifest.h"
#include "sync/version_store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace varnholt {

using platform::PathString;

class ExcludeLevel;

// What a target keeps when nothing is known of it: everything.
inline const platform::TargetCapabilities KeepsEverything{};

// One folder being walked, with the folders above it, innermost first: a link that leads back
// to one of them is passed over, since following it would never end. Target: what the target
// file system of this level keeps.
struct FolderLevel {
    platform::FolderIdentity Identity;
    const FolderLevel* Up = nullptr;
    const platform::TargetCapabilities* Target = &KeepsEverything;
    const ExcludeLevel* Excluded = nullptr; // the rules in force here (exclude_rules.h)

    bool Contains(const platform::FolderIdentity& identity) const {
        for (const FolderLevel* level = this; level != nullptr; level = level->Up)
            if (level->Identity == identity)
                return true;
        return false;
    }
    // The next level down.
    FolderLevel Below(const platform::FolderIdentity& identity) const {
        return {identity, this, Target, Excluded};
    }
};

// Once the job's target folder has gone (a share that dropped in the middle of a run), every
// later step would fail the same way, so the walk ends instead of writing a line for each. And
// the backup never copies itself: a source folder that is the target folder, or a link that
// leads into it, is passed over. Files travel by one copy method for the whole run: once the
// kernel refuses, by read and write. Every change of the target goes through the run's options
// (see CarryOut).
class SyncRun {
public:
    SyncRun(PathString targetFolder, std::uint8_t flags, const SyncOptions& options);
    // Copies in flight refer to the run: it ends once every level of its walk has settled.
    ~SyncRun();
    SyncRun(const SyncRun&) = delete;
    SyncRun& operator=(const SyncRun&) = delete;

    // The walk begins on the target folder of this identity: from now on the run watches it,
    // and its copies go to workers where the run makes more than one at a time (and then it
    // reads listings ahead).
    void Start(const platform::FolderIdentity& targetIdentity);

    const std::uint8_t Flags;
    const SyncOptions& Options;
    RunLog Log;
    // Reads the target's listing of each folder pair while the walk reads the source's, and
    // where the run has copies in flight, the listings of the next folders ahead.
    ListingHelper Lister;
    // The levels whose results are still to come; before the workers, whose copies settle them.
    OpenLevels Levels;
    // The level the walk is in, the one a new level opens below. The walk's own.
    std::shared_ptr<CopiesInFlight> Innermost;

    bool DryRun() const { return Options.DryRun; }
    // True when someone is told the steps, so that their figures are worth finding out.
    bool Tells() const { return static_cast<bool>(Options.Observer); }
    // Tells the step and carries it out, as the run's options say.
    template <typename Change> bool Carry(const SyncAction* action, Change change) const {
        return CarryOut(&Options, action, change);
    }

    // True when the watched target folder is no longer there; the first time also says so in
    // `log`. A dry run changes nothing, so its target never goes away by the run's doing.
    // Safe on any thread.
    bool TargetGone(LineSink& log);
    // True once TargetGone has found the target gone.
    bool TargetLost() const { return Lost; }
    // True when the source folder is the target folder itself; says so in the run log.
    bool IsJobTarget(const PathString& sourceFolder, const platform::FolderIdentity& identity);
    // True when the link in the source leads into the target folder, as the file system
    // resolves it; says so in the run log.
    bool LeadsIntoJobTarget(const PathString& sourceLink);

    // What the file system of a target folder keeps, found out once per file system and run.
    // The probe writes a file, which a dry run must not: it guesses from what the file system
    // shows instead. A target that keeps no time given to a file is named in the run log, once.
    const platform::TargetCapabilities& CapabilitiesOf(const PathString& folder,
                                                       std::uint64_t device);

    // Copies one file by the run's copy method, which the copy may turn to read and write;
    // the lines that say why it failed go to `log`. A file it replaces is moved into the
    // version store first, where the run keeps versions. Kept: what the target file system
    // keeps. Safe on any thread.
    CopyOutcome CopyFile(const PathString& sourceFile, const PathString& targetFile, LineSink& log,
                         const platform::TargetCapabilities& kept);

    // True when the run keeps the versions of what it replaces or deletes. The record is
    // written only by steps carried out, so a dry run, which carries out none, writes nothing.
    bool KeepsVersions() const { return Options.Versions != nullptr; }
    // The run's record of the entry at `path` in the target (see RunVersions); nothing where
    // the run keeps no versions. Safe on any thread.
    std::error_code MoveAside(const PathString& path, VersionEvent kind);
    std::error_code MoveFolderAside(const PathString& path, TreeCount& moved);
    // Tells the record of a new file (the source's size and time) or folder that comes in at
    // `path`, before it does: false, with a line in the run log, where it cannot be told, and
    // then it must not come in. Walk thread only.
    bool RecordAdded(const PathString& path, const TZanFileObj& source);
    bool RecordAddedFolder(const PathString& path);
    // Names a deletion the run made at `path` in its log: a folder with the entries that went
    // with it, as the removal counted them (`went`, the folder itself included).
    void LogDeleted(const PathString& path, bool folder, const TreeCount& went);
    // The workers of the run's copies in flight; null where it copies one file at a time.
    CopyWorkers* Workers() { return CopyThreads ? &*CopyThreads : nullptr; }

private:
    // The path below the job's target folder, as the version store names it.
    PathString BelowTarget(const PathString& path) const;

    const PathString TargetFolder;
    platform::FolderIdentity TargetIdentity;
    bool Watching = false;
    std::atomic<bool> Lost{false};
    PathString RealTargetFolder; // found at the first link that needs it
    TargetCapabilityCache Capabilities;
    bool TimesNotKeptTold = false; // the walk's own: once a run
    std::atomic<CopyMethod> Copying{CopyMethod::Kernel};
    std::optional<CopyWorkers> CopyThreads; // last: its copies write to the members above
};

// Counts a source entry the walk comes to, as a file or as a folder.
void CountVisited(const TZanFileObj& entry);

// False, with a line that says why, when the target cannot hold a file of this size (4 GiB on
// FAT).
bool TargetHoldsSize(LineSink& Log, const PathString& SourceFile, std::int64_t Size,
                     const platform::TargetCapabilities& Target);

// The walk of one folder level in progress: the steps and copies of one source folder into
// its target folder, and its result so far. The walk of a folder pair and the copy of a new
// folder tree both go through it. The walk leaves a level once it has decided every step of it;
// the level's result may come later, once its copies in flight have settled.
class LevelWalk {
public:
    LevelWalk(SyncRun& run, const FolderLevel& level, const PathString& sourceFolder,
              const PathString& targetFolder);
    // A level left without a result (an exception passing through) fails.
    ~LevelWalk();
    LevelWalk(const LevelWalk&) = delete;
    LevelWalk& operator=(const LevelWalk&) = delete;

    // True when the walk of the level ends here: stopped (its result so far stands), or the
    // job's target gone, as a failed copy in flight may have found (a failure).
    bool Ends();
    // A step of the level failed. True when the walk goes on; false when the job's target
    // has gone.
    bool Failed();
    // The walk leaves the level with every step decided: the level's result, which waits for
    // its copies. Settled, where given, runs once that result is known, with it.
    LevelResult Leave(std::function<void(bool)> settled = {});
    // The walk leaves the level after Ends: the result so far, which the levels below it that
    // were left before may still fail, but not its own copies.
    LevelResult LeaveEnded();
    // The result of a step that walked a level below. Where it comes later, the step counts as
    // done for now, and a failure fails this level then and writes what `failed` writes (the
    // walk's line for the step) in the place in the run log where the level below ended.
    bool Below(LevelResult below, std::function<void(LineSink&)> failed = {});

    SyncRun& Run;
    const FolderLevel& Level;
    const std::shared_ptr<CopiesInFlight> Copies;
    bool Result = true;

private:
    std::shared_ptr<CopiesInFlight> Outer; // the level above, innermost again once this one is left
    bool Left = false;
};

} // namespace varnholt
