// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each target file system of a run keeps, found out once per file system by a probe file
// in the first of its folders that the walk asks about.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"

#include <cstdint>
#include <map>

namespace varnholt {

using platform::PathString;

class TargetCapabilityCache {
public:
    // The capabilities of the file system of Folder, which the device number names (that of
    // the folder's listing identity). The probe file is one of the copy's temporary files, so
    // that one a crash leaves behind is passed over and removed like theirs. Where the probe
    // fails (a folder this user may not write) the answer is that of a target that keeps
    // everything, and the next folder of that file system is asked again.
    const platform::TargetCapabilities& For(const PathString& Folder, std::uint64_t Device);
    // The same for a run that must not write: guessed from what the file system shows (see
    // GuessTargetCapabilities); where no guess can be made, that of a target that keeps
    // everything, the strictest comparison.
    const platform::TargetCapabilities& GuessFor(const PathString& Folder, std::uint64_t Device);

private:
    std::map<std::uint64_t, platform::TargetCapabilities> Known;
    platform::TargetCapabilities Unknown;
};

} // namespace varnholt
