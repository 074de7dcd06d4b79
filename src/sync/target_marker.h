// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The marker in a backup target's reserved folder: which job owns the target, on which
// machine, for which user and from which source. Two machines pointed at one shared folder, or
// a drive mounted under another drive's path, would otherwise mirror over each other's backup.

#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

using platform::PathString;

struct TargetMarker {
    std::int32_t JobId = 0;
    std::string Machine;
    std::string User;
    PathString Source;
    bool operator==(const TargetMarker&) const = default;
};

// The marker's file in the target.
PathString MarkerPath(const PathString& target);

// The marker of the job as this machine and user run it.
TargetMarker MarkerOfThisMachine(std::int32_t jobId, const PathString& source);

// The target's marker; nothing when it has none, or one that cannot be read as a marker.
std::optional<TargetMarker> ReadMarker(const PathString& target);
// Writes the marker whole (a temporary file renamed over the old one), making the reserved
// folder where it is missing.
std::error_code WriteMarker(const PathString& target, const TargetMarker& marker);

// The same job: its ID, machine and source agree. Another user of the same machine running the
// same job is still that job.
bool SameOwner(const TargetMarker& a, const TargetMarker& b);

// "job 3 (anna@desk, source /home/anna)", for the lines that name an owner.
std::string OwnerText(const TargetMarker& marker);

// The marker's text and back; exposed for the tests of odd names.
std::string MarkerText(const TargetMarker& marker);
std::optional<TargetMarker> ParseMarker(const std::string& text);

} // namespace varnholt
