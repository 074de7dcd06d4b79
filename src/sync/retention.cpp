// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/retention.h"

#include "sync/folder_tree.h"

#include "sync/version_listing.h"
#include "sync/version_store.h"
#include "sync/write_access.h"

#include <algorithm>
#include <map>
#include <vector>

namespace varnholt {

namespace fs = platform;

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

// Removes the version's file, and the folders above it up to the run's folder that it leaves
// empty.
std::error_code RemoveVersion(const PathString& file, const PathString& runFolder) {
    if (std::error_code error = WithWriteAccess(file, [&] { return fs::DeleteFile(file); }))
        return error;
    for (PathString folder = fs::ParentFolder(file); folder != runFolder;
         folder = fs::ParentFolder(folder))
        if (fs::RemoveFolder(folder))
            break; // not empty: a version of another path lies there
    return {};
}

// Removes the folders below `folder` that hold no file at any depth; true when `folder` itself
// is left holding nothing.
bool RemoveEmptyFoldersBelow(const PathString& folder) {
    std::vector<PathString> subfolders;
    bool empty = true;
    {
        fs::FolderReader reader;
        if (reader.Open(folder, fs::FollowLinks::No))
            return false;
        fs::EntryInfo entry;
        while (reader.Next(entry)) {
            if (entry.IsFolder)
                subfolders.push_back(fs::JoinPath(folder, entry.Name));
            else
                empty = false;
        }
    }
    for (const PathString& subfolder : subfolders)
        if (!RemoveEmptyFoldersBelow(subfolder) || fs::RemoveFolder(subfolder))
            empty = false;
    return empty;
}

struct VersionPlace {
    std::size_t Run = 0;
    const ManifestEvent* Event = nullptr;
};

// The versions kept of each path, newest first.
std::map<std::string, std::vector<VersionPlace>> VersionsByPath(const PathString& target,
                                                                const std::vector<Manifest>& runs) {
    std::map<std::string, std::vector<VersionPlace>> versions;
    for (std::size_t run = runs.size(); run-- > 0;)
        for (const ManifestEvent& event : runs[run].Events)
            if (VersionKept(target, runs[run], event))
                versions[event.Path].push_back({run, &event});
    return versions;
}

bool KeepsAnyVersion(const PathString& target, const Manifest& run) {
    for (const ManifestEvent& event : run.Events)
        if (VersionKept(target, run, event))
            return true;
    return false;
}

} // namespace

PruneOutcome PruneVersions(const PathString& target, const UtcTime& now, int keepDays,
                           int keepVersions) {
    PruneOutcome outcome;
    auto fail = [&](std::error_code error) {
        if (error && !outcome.Error)
            outcome.Error = error;
    };
    const UtcTime cutoff{now.Seconds - std::int64_t{keepDays} * SecondsPerDay, now.Nanoseconds};
    // A stamp names its run's time to the millisecond: one sorted after the cutoff's own stamp
    // is younger than the cutoff.
    if (KeepsVersions(keepDays)) {
        const std::vector<std::string> stamps = RunStamps(target);
        if (stamps.empty() || stamps.front() > RunStamp(cutoff))
            return outcome;
    }
    const std::vector<Manifest> runs = ReadRuns(target);
    auto young = [&](const Manifest& run) { return KeepsVersions(keepDays) && run.Time > cutoff; };
    for (const auto& [path, versions] : VersionsByPath(target, runs)) {
        for (std::size_t newer = 0; newer < versions.size(); ++newer) {
            const Manifest& run = runs[versions[newer].Run];
            if (KeepsVersions(keepDays) &&
                (young(run) || newer < static_cast<std::size_t>(std::max(keepVersions, 0))))
                continue;
            std::error_code error =
                RemoveVersion(VersionPath(target, run.Stamp, path), RunFolder(target, run.Stamp));
            outcome.PrunedVersions += !error;
            outcome.RemovedBytes += error ? 0 : versions[newer].Event->Size;
            fail(error);
        }
    }
    for (const Manifest& run : runs) {
        if (young(run))
            continue;
        if (KeepsAnyVersion(target, run)) {
            // A version's file goes before the folders it leaves empty: a prune killed in
            // between leaves them, and no later prune meets that version again to take them.
            RemoveEmptyFoldersBelow(RunFolder(target, run.Stamp));
            continue;
        }
        // The folder before the manifest: a prune cut short leaves a manifest whose versions
        // are gone, which the next one removes, and never a folder no manifest tells of.
        // What is left in the folder is no version (folders a failed move made, at most).
        const PathString folder = RunFolder(target, run.Stamp);
        std::error_code error = fs::FolderExists(folder) && !DeleteFolderTree(folder)
                                    ? std::make_error_code(std::errc::directory_not_empty)
                                    : std::error_code();
        fs::EntryInfo manifest;
        const PathString manifestPath = ManifestPath(target, run.Stamp);
        if (!error && !(error = fs::DescribeEntry(manifestPath, manifest)))
            error = fs::DeleteFile(manifestPath);
        outcome.RemovedRuns += !error;
        outcome.RemovedBytes += error ? 0 : manifest.Size;
        fail(error);
    }
    return outcome;
}

} // namespace varnholt
