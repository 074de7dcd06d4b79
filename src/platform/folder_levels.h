// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Included only by the platform bodies: making a folder with every missing level above it goes
// the same way on every OS, once each says how it finds the folder above a path.

#include "platform/file_system.h"

#include <system_error>
#include <vector>

namespace varnholt::platform::detail {

// `folder` is `path` without its final separators; `parentOf` gives the folder above a path,
// and a root (or ".") for itself.
template <typename ParentOf>
std::error_code CreateMissingLevels(const PathString& path, PathString folder, ParentOf parentOf) {
    // Up to the nearest level that is there, then the missing ones on the way down.
    std::vector<PathString> missing;
    for (; !FolderExists(folder); folder = parentOf(folder)) {
        if (!missing.empty() && missing.back() == folder)
            break; // a root or "." not there: nothing above to start from
        missing.push_back(folder);
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        std::error_code error = CreateFolder(*level);
        // Made meanwhile by another process, or a file in the way, which the next level or
        // the final test then reports.
        if (!error || error == std::errc::file_exists)
            continue;
        PathString parent = parentOf(*level);
        if (EntryExists(parent) && !FolderExists(parent))
            break; // a file in the way, which each OS reports in its own words
        return error;
    }
    if (!FolderExists(path))
        return std::make_error_code(std::errc::not_a_directory);
    return {};
}

} // namespace varnholt::platform::detail
