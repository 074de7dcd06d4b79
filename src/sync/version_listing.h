// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a target's version store holds: its runs, and the versions it keeps of one path.

#include "sync/version_manifest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace varnholt {

// The stamps of the runs in the target's store, oldest first: the names of their manifests,
// none read. None where the target has no store.
std::vector<std::string> RunStamps(const PathString& target);

// The manifests of the target's store, oldest run first; one that cannot be read is passed
// over. None where the target has no store.
std::vector<Manifest> ReadRuns(const PathString& target);

// True when the run's version of the event's path is there: an event that keeps a version
// but whose file is not there never happened (a run killed between line and move, a move that
// failed) or was pruned.
bool VersionKept(const PathString& target, const Manifest& run, const ManifestEvent& event);

struct RunSummary {
    std::string Stamp;
    UtcTime Time;
    std::int32_t JobId = 0;
    std::int64_t Replaced = 0; // versions kept, of files replaced
    std::int64_t Deleted = 0;  // versions kept, of files deleted
    std::int64_t Added = 0;    // new files
    std::int64_t DeletedFolders = 0;
};
// The runs of the target's store, oldest first.
std::vector<RunSummary> ListRuns(const PathString& target);

struct KeptVersion {
    std::string Stamp; // of the run that moved it aside
    UtcTime RunTime;
    VersionEvent Kind = VersionEvent::Replaced;
    std::int64_t Size = 0;
    UtcTime Modified;
    PathString File; // where it lies in the store
};
// The versions the store keeps of the path below the target (the walk's separators), oldest
// first.
std::vector<KeptVersion> ListVersions(const PathString& target, const PathString& relative);

} // namespace varnholt
