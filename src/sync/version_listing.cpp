// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/version_listing.h"

#include "sync/version_store.h"

#include <algorithm>

namespace varnholt {

namespace fs = platform;

std::vector<std::string> RunStamps(const PathString& target) {
    std::vector<std::string> stamps;
    fs::FolderReader reader;
    if (reader.Open(VersionsFolder(target)))
        return stamps;
    fs::EntryInfo entry;
    while (reader.Next(entry))
        if (!entry.IsFolder && entry.Name.ends_with(ManifestSuffix))
            stamps.push_back(entry.Name.substr(0, entry.Name.size() - ManifestSuffix.size()));
    // Stamps sort as their times do, and tell apart two runs of one time.
    std::sort(stamps.begin(), stamps.end());
    return stamps;
}

std::vector<Manifest> ReadRuns(const PathString& target) {
    std::vector<Manifest> runs;
    for (const std::string& stamp : RunStamps(target)) {
        std::string content;
        Manifest run;
        // A manifest that cannot be read, or whose header does not parse, is dropped, and its run
        // is not listed.
        if (!fs::ReadWholeFile(ManifestPath(target, stamp), content) && ParseManifest(content, run))
            runs.push_back(std::move(run));
    }
    return runs;
}

bool VersionKept(const PathString& target, const Manifest& run, const ManifestEvent& event) {
    return KeepsVersion(event.Kind) && fs::EntryExists(VersionPath(target, run.Stamp, event.Path));
}

std::vector<RunSummary> ListRuns(const PathString& target) {
    std::vector<RunSummary> summaries;
    for (const Manifest& run : ReadRuns(target)) {
        RunSummary summary{run.Stamp, run.Time, run.JobId};
        for (const ManifestEvent& event : run.Events) {
            // VersionKept looks up the file only for Replaced and Deleted events, so a summary
            // costs one file system lookup per such event.
            bool kept = VersionKept(target, run, event);
            summary.Replaced += kept && event.Kind == VersionEvent::Replaced;
            summary.Deleted += kept && event.Kind == VersionEvent::Deleted;
            // Added and folder events keep no file, so they are counted from their lines alone,
            // while Replaced and Deleted count only where the file is still in the run's folder.
            summary.Added += event.Kind == VersionEvent::Added;
            summary.DeletedFolders += event.Kind == VersionEvent::DeletedFolder;
        }
        summaries.push_back(summary);
    }
    return summaries;
}

std::vector<KeptVersion> ListVersions(const PathString& target, const PathString& relative) {
    const std::string path = ToManifestPath(relative);
    std::vector<KeptVersion> versions;
    for (const Manifest& run : ReadRuns(target))
        for (const ManifestEvent& event : run.Events)
            if (event.Path == path && VersionKept(target, run, event))
                versions.push_back({run.Stamp, run.Time, event.Kind, event.Size, event.Modified,
                                    VersionPath(target, run.Stamp, event.Path)});
    return versions;
}

} // namespace varnholt
