// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/run_plan.h"

#include "platform/path_text.h"
#include "sync/folder_tree.h"
#include "sync/sync_folders.h"
#include "sync/version_store.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace varnholt {
namespace {

namespace fs = platform;

// Targets that keep coarser times than the source (FAT's two seconds) give a copy a time up to
// that much off; a rewrite by ransomware happens long after the file's own time.
constexpr std::int64_t SameTimeNanoseconds = 2'000'000'000;

std::int64_t Nanoseconds(const fs::UtcTime& time) {
    return time.Seconds * 1'000'000'000 + time.Nanoseconds;
}

bool InReservedFolder(const PathString& relative) {
    const PathString reserved(ReservedFolderName);
    return relative == reserved ||
           (relative.starts_with(reserved) && fs::IsSeparator(relative[reserved.size()]));
}

// Adds up the steps of the plan's walk.
class PlanTally {
public:
    PlanTally(RunPlan& plan, const PathString& target) : Plan(plan), Target(target) {}

    void Take(const SyncAction& action) {
        const PathString relative = fs::PathBelow(Target, action.Path);
        // The walk of another version may step into our own folder; it is never the user's.
        if (InReservedFolder(relative))
            return;
        ++Plan.Steps;
        switch (action.Kind) {
        case ActionKind::Copy:
            Plan.Copies.push_back(action.Path);
            return;
        case ActionKind::Replace:
            ++Plan.Replaced;
            break;
        case ActionKind::Delete:
            ++Plan.Deleted;
            Plan.Deletions.push_back(action.Path);
            break;
        case ActionKind::DeleteFolder:
            Plan.Deleted += action.Files;
            Plan.FolderDeletions.push_back(action.Path);
            break;
        default:
            return;
        }
        if (Plan.FirstPaths.size() < PlanFirstPaths)
            Plan.FirstPaths.push_back(fs::PathToText(relative));
    }

private:
    RunPlan& Plan;
    const PathString& Target;
};

// The sizes and times of the files the run would copy, to be taken one by one.
class CopiedFiles {
public:
    void Add(const fs::EntryInfo& entry) { BySize[entry.Size].push_back(entry.ExactTime); }

    // Takes a copied file of the entry's size and time; false where there is none.
    bool Take(const fs::EntryInfo& entry) {
        auto found = BySize.find(entry.Size);
        if (found == BySize.end())
            return false;
        std::vector<fs::UtcTime>& times = found->second;
        auto same = std::find_if(times.begin(), times.end(), [&](const fs::UtcTime& time) {
            return std::llabs(Nanoseconds(time) - Nanoseconds(entry.ExactTime)) <
                   SameTimeNanoseconds;
        });
        if (same == times.end())
            return false;
        times.erase(same);
        return true;
    }

private:
    std::map<std::int64_t, std::vector<fs::UtcTime>> BySize;
};

} // namespace

void ForEachFileBelow(const PathString& folder,
                      const std::function<void(const PathString&, const fs::EntryInfo&)>& take) {
    std::vector<PathString> pending{PathString()};
    while (!pending.empty()) {
        const PathString relative = pending.back();
        pending.pop_back();
        fs::FolderReader reader;
        // Links followed for their sizes and times; a link to a folder is not entered, so
        // that no loop of links can hold the walk.
        if (reader.Open(relative.empty() ? folder : fs::JoinPath(folder, relative)))
            continue;
        fs::EntryInfo entry;
        while (reader.Next(entry)) {
            const PathString path =
                relative.empty() ? entry.Name : fs::JoinPath(relative, entry.Name);
            if (!entry.IsFolder)
                take(path, entry);
            else if (!entry.IsLink)
                pending.push_back(path);
        }
    }
}

RunPlan PlanRun(const PathString& source, const PathString& target, std::uint8_t flags,
                const SyncOptions& options) {
    RunPlan plan;
    PlanTally tally(plan, target);
    SyncOptions dry = options;
    dry.DryRun = true;
    dry.Versions = nullptr;
    dry.Observer = [&](const SyncAction& action) {
        tally.Take(action);
        if (options.Observer)
            options.Observer(action);
    };
    plan.Succeeded = SyncFolders(source, target, flags, dry);
    return plan;
}

std::int64_t HoldThreshold(std::int64_t minFiles, int percent, std::int64_t backupFiles) {
    return std::max(minFiles, (backupFiles * percent + 99) / 100);
}

void CountBackupFiles(RunPlan& plan, const PathString& target) {
    plan.BackupFiles = 0;
    fs::FolderReader reader;
    if (reader.Open(target, fs::FollowLinks::No))
        return;
    fs::EntryInfo entry;
    while (reader.Next(entry)) {
        if (!entry.IsFolder || entry.IsLink)
            ++plan.BackupFiles;
        else if (entry.Name != ReservedFolderName)
            plan.BackupFiles += CountFolderTree(fs::JoinPath(target, entry.Name)).Files;
    }
}

void PairMovedFiles(RunPlan& plan, const PathString& source, const PathString& target) {
    CopiedFiles copied;
    for (const PathString& path : plan.Copies) {
        fs::EntryInfo entry;
        if (!fs::DescribeEntry(fs::JoinPath(source, fs::PathBelow(target, path)), entry))
            copied.Add(entry);
    }
    auto pair = [&](const fs::EntryInfo& entry) {
        if (copied.Take(entry)) {
            --plan.Deleted;
            ++plan.Renamed;
        }
    };
    for (const PathString& path : plan.Deletions) {
        fs::EntryInfo entry;
        if (!fs::DescribeEntry(path, entry) && !entry.IsFolder)
            pair(entry);
    }
    for (const PathString& folder : plan.FolderDeletions)
        ForEachFileBelow(folder,
                         [&](const PathString&, const fs::EntryInfo& entry) { pair(entry); });
}

} // namespace varnholt
