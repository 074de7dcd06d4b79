// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The record of one run in a target's version store: when the run began, for which job, and
// what it did to each backup file whose old state a restore needs. A manifest is one line of
// text per event, appended as the run goes; a run killed at any moment leaves every line it
// wrote but the last whole, and a line cut short is never read.

#include "platform/file_system.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

using platform::PathString;
using platform::UtcTime;

enum class VersionEvent {
    Replaced,      // the old file was moved into the run's folder, a new one took its place
    Deleted,       // the old file was moved into the run's folder and nothing took its place
    Added,         // a new file came in where there was none: no version is kept
    AddedFolder,   // a new folder came in where there was none
    DeletedFolder, // the folder went (its files each have a Deleted line of their own)
};

// True for the events that keep the old file in the run's folder.
inline bool KeepsVersion(VersionEvent kind) {
    return kind == VersionEvent::Replaced || kind == VersionEvent::Deleted;
}

struct ManifestEvent {
    VersionEvent Kind = VersionEvent::Added;
    // Below the target folder, with '/' between the levels on every OS: the one character no
    // name holds on either.
    std::string Path;
    std::int64_t Size = 0;
    UtcTime Modified;
};

struct Manifest {
    std::string Stamp;
    UtcTime Time;
    std::int32_t JobId = 0; // 0 for a run of no job
    std::vector<ManifestEvent> Events;
};

// The lines that open a manifest, every one ending with a line break.
std::string ManifestHeader(const Manifest& manifest);
// One event's line, ending with a line break.
std::string ManifestLine(const ManifestEvent& event);
// The header and every event: a manifest written anew in one piece.
std::string ManifestText(const Manifest& manifest);

// Reads a manifest's text. False when it does not begin with a whole header; otherwise every
// whole line that reads as an event is taken, and the rest (a last line cut short by a kill,
// a line of a later version of this program) is passed over.
bool ParseManifest(std::string_view text, Manifest& manifest);

// A path below the target, in the walk's form (the platform's separator), as a manifest holds
// it, and back.
std::string ToManifestPath(const PathString& relative);
PathString FromManifestPath(const std::string& path);

} // namespace varnholt
