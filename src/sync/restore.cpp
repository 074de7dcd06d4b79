// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/restore.h"

#include "sync/file_copy.h"
#include "sync/folder_overlap.h"
#include "sync/run_log.h"
#include "sync/version_listing.h"
#include "sync/version_store.h"

#include <map>
#include <optional>

namespace varnholt {

namespace fs = platform;

namespace {

// What stood at each path at the time asked, by manifest path: a file's source, or none where
// the file was not there; of folders whether they were there.
struct PastState {
    std::map<std::string, std::optional<PathString>> Files;
    std::map<std::string, bool> Folders;
};

// The first event of each path in the runs begun at or after the time decides. An event that keeps
// a version whose file is not there never happened or was pruned: the next one decides.
void ReadEventsAfter(const PathString& target, const UtcTime& time, PastState& state) {
    for (const Manifest& run : ReadRuns(target)) {
        if (run.Time < time)
            continue; // at `time` a run begun then has changed nothing yet
        for (const ManifestEvent& event : run.Events) {
            if (event.Kind == VersionEvent::AddedFolder ||
                event.Kind == VersionEvent::DeletedFolder)
                state.Folders.try_emplace(event.Path, event.Kind == VersionEvent::DeletedFolder);
            else if (event.Kind == VersionEvent::Added)
                state.Files.try_emplace(event.Path, std::nullopt);
            else if (VersionKept(target, run, event))
                state.Files.try_emplace(event.Path, VersionPath(target, run.Stamp, event.Path));
        }
    }
}

// What no later run touched is as the backup holds it: its files and folders, but for the
// store itself and the temporary files of a copy cut short.
void ReadCurrentBackup(const PathString& folder, const std::string& path, PastState& state) {
    fs::FolderReader reader;
    if (reader.Open(folder))
        return;
    fs::EntryInfo entry;
    while (reader.Next(entry)) {
        if ((path.empty() && entry.Name == ReservedFolderName) || IsCopyTempName(entry.Name) ||
            entry.LinkError)
            continue;
        const std::string child = path.empty() ? entry.Name : path + "/" + entry.Name;
        if (entry.IsFolder) {
            state.Folders.try_emplace(child, true);
            ReadCurrentBackup(fs::JoinPath(folder, entry.Name), child, state);
        } else {
            state.Files.try_emplace(child, fs::JoinPath(folder, entry.Name));
        }
    }
}

bool IsUnder(const std::string& path, const std::string& under) {
    return under.empty() || path == under ||
           (path.size() > under.size() && path.starts_with(under) && path[under.size()] == '/');
}

std::vector<RestoreStep> StepsOf(const PastState& state, const std::string& under) {
    std::vector<RestoreStep> steps;
    for (const auto& [path, existed] : state.Folders)
        if (existed && IsUnder(path, under))
            steps.push_back({FromManifestPath(path), true, {}});
    for (const auto& [path, from] : state.Files)
        if (from && IsUnder(path, under))
            steps.push_back({FromManifestPath(path), false, *from});
    return steps;
}

bool SameFile(const PathString& one, const PathString& other) {
    fs::EntryInfo first;
    fs::EntryInfo second;
    return !fs::DescribeEntry(one, first) && !fs::DescribeEntry(other, second) && !first.IsFolder &&
           !second.IsFolder && first.Size == second.Size && first.ExactTime == second.ExactTime;
}

// Moves the file that the step would write over into the keep-aside folder. Nothing to do
// when no file stands there; false, the file left as it is, when it cannot move.
bool KeepFileAside(const RestoreStep& step, const PathString& path, const PathString& keepAside,
                   RestoreOutcome& outcome) {
    if (!fs::EntryExists(path))
        return true;
    const PathString aside = fs::JoinPath(keepAside, step.Path);
    std::error_code error = fs::CreateFolderPath(fs::ParentFolder(aside));
    if (!error)
        error = fs::MoveEntry(path, aside);
    if (error) {
        LogReason("keep aside", path, error);
        return false;
    }
    outcome.KeptAside.push_back(step.Path);
    return true;
}

bool Carry(const RestoreStep& step, const PathString& destination, const PathString& keepAside,
           RestoreOutcome& outcome) {
    const PathString path = fs::JoinPath(destination, step.Path);
    if (std::error_code error =
            fs::CreateFolderPath(step.IsFolder ? path : fs::ParentFolder(path))) {
        LogReason("create folder", path, error);
        return false;
    }
    if (step.IsFolder)
        return true;
    if (!keepAside.empty()) {
        if (SameFile(step.From, path))
            return true;
        if (!KeepFileAside(step, path, keepAside, outcome))
            return false;
    }
    return CopyFileData(step.From, path);
}

} // namespace

RestoreOutcome RestoreState(const PathString& target, const UtcTime& time,
                            const PathString& destination, const RestoreOptions& options) {
    RestoreOutcome outcome;
    if (RealFolderWithin(destination, target) || RealFolderWithin(target, destination)) {
        outcome.Failures.push_back("cannot restore into " + fs::PathToText(destination) +
                                   ": it overlaps the backup in " + fs::PathToText(target));
        return outcome;
    }
    PastState state;
    ReadEventsAfter(target, time, state);
    ReadCurrentBackup(target, "", state);
    outcome.Steps = StepsOf(state, ToManifestPath(options.Under));
    if (options.DryRun)
        return outcome;
    if (std::error_code error = fs::CreateFolderPath(destination)) {
        outcome.Failures.push_back("cannot create folder " + fs::PathToText(destination) + ": " +
                                   ReasonText(error));
        return outcome;
    }
    for (const RestoreStep& step : outcome.Steps) {
        if (!Carry(step, destination, options.KeepAside, outcome))
            outcome.Failures.push_back("cannot restore " + fs::PathToText(step.Path));
        else if (!step.IsFolder)
            ++outcome.FilesWritten;
    }
    return outcome;
}

} // namespace varnholt
