#pragma once

// Copying a whole new folder tree, and removing a whole folder tree.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/compare.h"
#include "sync/copies_in_flight.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/sync_action.h"
#include "sync/target_probe.h"

#include <atomic>
#include <functional>

namespace varnholt {

using platform::PathString;

class ListingHelper;

// What a target keeps when nothing is known of it: everything.
inline const platform::TargetCapabilities KeepsEverything{};

// The job's target folder as the steps below it see it. Once the folder itself has gone (a
// share that dropped in the middle of a run), every later step would fail the same way, so the
// walk ends instead of writing a line for each. And the backup never copies itself: a source
// folder that is the target folder, or a link that leads into it, is passed over. Its files
// travel by one copy method for the whole run: once the kernel refuses, by read and write.
// Every change of it goes through the run's options (see CarryOut).
class JobTarget {
public:
    JobTarget(PathString folder, platform::FolderIdentity identity,
              const SyncOptions* options = nullptr)
        : Options(options), Folder(std::move(folder)), Identity(identity) {}
    // True when the folder is no longer there; the first time also says so in the run log. A
    // dry run changes nothing, so its target never goes away by the run's doing: never there.
    bool Gone();
    // True when the source folder is the target folder itself; says so in the run log.
    bool Is(const PathString& sourceFolder, const platform::FolderIdentity& identity);
    // True when the link in the source leads into the target folder, as the file system
    // resolves it; says so in the run log.
    bool HoldsLinkTarget(const PathString& sourceLink);
    // What the file system of a target folder keeps, found out once per file system and run.
    // The probe writes a file, which a dry run must not: it guesses from what the file system
    // shows instead.
    const platform::TargetCapabilities& CapabilitiesOf(const PathString& folder,
                                                       std::uint64_t device) {
        return DryRun() ? Capabilities.GuessFor(folder, device) : Capabilities.For(folder, device);
    }
    bool DryRun() const { return Options != nullptr && Options->DryRun; }
    // How the run's files travel to the target; its copies in flight read and change it.
    std::atomic<CopyMethod> Copying{CopyMethod::Kernel};
    // The run's observer and whether it is a dry run; null for a run asked nothing of.
    const SyncOptions* Options;
    // The workers of the run's copies in flight; null where it copies one file at a time.
    CopyWorkers* Workers = nullptr;
    // Reads the target's listing of each folder pair while the walk reads the source's.
    ListingHelper* Lister = nullptr;

private:
    TargetCapabilityCache Capabilities;
    PathString Folder;
    platform::FolderIdentity Identity;
    PathString RealFolder; // found at the first link that needs it
    bool Reported = false;
};

// Copies one file by the job's copy method, which the copy may turn to read and write; outside
// a job, as a copy on its own. Safe on any thread.
CopyOutcome CopyByMethodOf(JobTarget* job, const PathString& sourceFile,
                           const PathString& targetFile);

// What the levels of one walk share: the folders being walked, innermost first (a link that
// leads back to one of them is passed over, since following it would never end), the job's
// target folder, and what the target file system of this level keeps.
struct FolderChain {
    platform::FolderIdentity Identity;
    const FolderChain* Up = nullptr;
    JobTarget* Job = nullptr;
    const platform::TargetCapabilities* Target = &KeepsEverything;

    bool Contains(const platform::FolderIdentity& identity) const {
        for (const FolderChain* link = this; link != nullptr; link = link->Up)
            if (link->Identity == identity)
                return true;
        return false;
    }
    // The next level down.
    FolderChain Below(const platform::FolderIdentity& identity) const {
        return {identity, this, Job, Target};
    }
    // True when the step that just failed failed because the job's target has gone.
    bool TargetGone() const { return Job != nullptr && Job->Gone(); }
    // True when a source folder, or a link in the source to a folder, must be passed over as
    // the job's target (see JobTarget).
    bool IsJobTarget(const PathString& sourceFolder,
                     const platform::FolderIdentity& identity) const {
        return Job != nullptr && Job->Is(sourceFolder, identity);
    }
    bool LeadsIntoJobTarget(const PathString& sourceLink) const {
        return Job != nullptr && Job->HoldsLinkTarget(sourceLink);
    }
    // Tells the step and carries it out, as the run's options say (see CarryOut).
    template <typename Change> bool Carry(const SyncAction* action, Change change) const {
        return CarryOut(Job != nullptr ? Job->Options : nullptr, action, change);
    }
    // True when someone is told the steps, so that their figures are worth finding out.
    bool Tells() const {
        return Job != nullptr && Job->Options != nullptr && Job->Options->Observer;
    }
    // Tells the copy and puts it in flight among `copies` (see CopiesInFlight::Start), or
    // without them makes it at once.
    bool StartCopy(CopiesInFlight* copies, const SyncAction& copy, const PathString& sourceFile,
                   std::function<void()> onFailure = {}) const {
        return Carry(&copy, [&] {
            if (copies == nullptr)
                return CopyByMethodOf(Job, sourceFile, copy.Path) == CopyOutcome::Copied;
            return copies->Start(
                [job = Job, sourceFile, targetFile = copy.Path] {
                    return CopyByMethodOf(job, sourceFile, targetFile);
                },
                std::move(onFailure));
        });
    }
    // The workers of this level's copies in flight.
    CopyWorkers* Workers() const { return Job != nullptr ? Job->Workers : nullptr; }
};

// Counts a source entry the walk comes to, as a file or as a folder.
void CountVisited(const TZanFileObj& entry);

// Copies SourceFolder with everything below it into TargetFolder, which is created when
// missing, and gives it the source folder's permission bits once its content is in, where the
// target keeps them. The entries go in the walk's order. An entry that cannot be copied is told
// in the run log and the copy goes on with the next. True when everything was copied or the copy
// was stopped by SyncAbort; false when the source cannot be read, the target cannot be made, or a
// copy below failed.
bool CopyFolderTree(const PathString& SourceFolder, const PathString& TargetFolder,
                    const FolderChain* Above = nullptr);

// The files and folders below Folder at every depth, links not followed; what cannot be read
// counts as empty.
struct TreeCount {
    std::int64_t Files = 0;
    std::int64_t Folders = 0;
};
TreeCount CountFolderTree(const PathString& Folder);

// Removes Folder with everything below it, as far as it can. A link is removed itself: the
// removal never reaches what a link points to. Read-only entries of the backup are made
// writable first. True when everything went; each entry that stays is told in the run log.
bool DeleteFolderTree(const PathString& Folder);

// Removes one file (or link) of the backup. When the file or its folder is read-only, as a
// backup copy of a read-only source is, they are made writable first; the folder gets its mode
// back afterwards. A failure is told in the run log.
bool DeleteBackupFile(const PathString& Path);

// False, with a line that says why, when the target cannot hold a file of this size (4 GiB on
// FAT).
bool TargetHoldsSize(const PathString& SourceFile, std::int64_t Size,
                     const platform::TargetCapabilities& Target);

// Gives a target folder the permission bits (Windows: attributes) of its source folder where
// they differ in what the target keeps. Set once the folder's content is in, so that a
// read-only folder does not block its own copy.
void CopyFolderMode(const PathString& TargetFolder, std::int32_t SourceAttr,
                    std::int32_t TargetAttr, const platform::TargetCapabilities& Target);

} // namespace varnholt
