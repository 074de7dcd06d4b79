// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A number of files and folders of a tree: what lies below a folder, or what a removal took.

#include <cstdint>

namespace varnholt {

struct TreeCount {
    std::int64_t Files = 0; // links included: a link is never followed
    std::int64_t Folders = 0;

    // Every entry counted, files and folders alike.
    std::int64_t Entries() const { return Files + Folders; }
};

} // namespace varnholt
