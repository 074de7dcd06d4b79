// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The version store of a backup target: before a run replaces or deletes a backup file, the
// old file moves into a folder of that run inside the target, so that a mistake of the source
// (files encrypted by ransomware, a wrong delete, a disk that was not mounted) never takes the
// only copy with it. Everything lies in one reserved folder in the target folder's root:
//
//   .varnholt/versions/<stamp>/<path below the target>   the files the run moved aside
//   .varnholt/versions/<stamp>.manifest                  what the run did (version_manifest.h)
//
// A file moves by a rename on the target's own file system, never by a copy: it costs no
// time and no room, and it cannot leave a half-written version. That is also why the store
// lies in the target and nowhere else.

#include "platform/file_system.h"
#include "sync/tree_count.h"
#include "sync/version_manifest.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace varnholt {

// The folder of ours in the root of every target; the walk passes it over on both sides.
inline constexpr std::string_view ReservedFolderName = ".varnholt";
// How the file of a run's manifest ends, after the run's stamp.
inline constexpr std::string_view ManifestSuffix = ".manifest";

// The reserved folder of the target, and the folder of its runs.
PathString StoreFolder(const PathString& target);
PathString VersionsFolder(const PathString& target);
// The folder of a run's versions and the run's manifest.
PathString RunFolder(const PathString& target, const std::string& stamp);
PathString ManifestPath(const PathString& target, const std::string& stamp);
// Where a run keeps its version of a path (a manifest path).
PathString VersionPath(const PathString& target, const std::string& stamp, const std::string& path);

// The name of a run begun at the time, to the millisecond: "2026-12-14T09-05-03.042Z". In UTC,
// so that the change from summer time never puts a run before an earlier one; sorted as text,
// the stamps of years 1000 to 9999 are sorted by time; without ':', which Windows refuses in
// a name.
std::string RunStamp(const UtcTime& time);
// The time of the wall clock, in UTC.
UtcTime UtcNow();

// The record of one run in the target's store. Of every path, the manifest line comes before
// the file is moved: a run killed in between leaves a line whose version is not there, which
// counts as a step that never happened, while the other order could leave a version that no
// line tells of. A run's copies in flight replace files on several threads: each call of a
// begun record may come from any of them, and goes whole (its line and its move) before the
// next.
class RunVersions {
public:
    // Opens the run's record: makes the reserved folder (hidden on Windows) and the manifest.
    // Two runs begun in the same millisecond get different stamps: a stamp taken already is
    // moved on by a millisecond, and the run's time with it.
    std::error_code Begin(const PathString& target, const UtcTime& time, std::int32_t jobId);
    const std::string& Stamp() const { return Record.Stamp; }
    const UtcTime& Time() const { return Record.Time; }
    // What the run put into the store: the files it moved aside and its manifest, in bytes.
    std::int64_t Bytes() const { return StoredBytes; }

    // Moves the backup file at `relative` (below the target, the walk's separators) into the
    // run's folder, as Replaced before a new copy takes its place or as Deleted. Fails, and
    // the file stays where it is, where no rename can take it there (another file system
    // mounted below the target, a file server that refuses); the run must then leave the file
    // as it is, and the error is its reason line. A read-only file, or one in a read-only
    // folder, moves all the same and keeps its mode.
    std::error_code MoveAside(const PathString& relative, VersionEvent kind);
    // Moves every file of the folder at `relative`, at every depth, aside as Deleted, and then
    // removes the folders it emptied. A file that cannot move stays, and with it its folders;
    // the first error is given back once all the others were tried. `moved` is given what
    // went: the files moved and the folders removed, the folder itself included.
    std::error_code MoveFolderAside(const PathString& relative, TreeCount& moved);
    // Tells that a new file (size and time of the copy to come) or folder comes in at
    // `relative`, where there was none: a restore to an earlier time leaves it out. Told
    // before the copy, so that no copy ever stands in the backup untold.
    std::error_code RecordAdded(const PathString& relative, std::int64_t size,
                                const UtcTime& modified);
    std::error_code RecordAddedFolder(const PathString& relative);
    // Writes the manifest to the disk and closes it.
    std::error_code Finish();

private:
    std::error_code MoveAsideLocked(const PathString& relative, VersionEvent kind);
    std::error_code MoveFolderAsideLocked(const PathString& relative, TreeCount& moved);
    std::error_code Write(const std::string& text); // to the manifest
    std::error_code Append(VersionEvent kind, const PathString& relative, std::int64_t size,
                           const UtcTime& modified);
    std::error_code MoveFile(const PathString& relative, const platform::EntryInfo& entry,
                             VersionEvent kind);

    PathString Target;
    Manifest Record; // the header alone: the events go straight to the file
    platform::File ManifestFile;
    std::error_code WriteError; // once a line failed, no later line may follow it
    std::int64_t StoredBytes = 0;
    std::mutex Guard; // over everything above, once the record is begun
};

} // namespace varnholt
