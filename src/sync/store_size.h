// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a target's version store takes on its disk: the versions kept and the runs' manifests.
// A run learns it from a summary beside the store rather than by walking the store, which
// holds a folder of every folder that a month of runs changed:
//
//   .varnholt/store-size   "<bytes> <stamp of the last run it counts>"
//
// A run adds what it moved in and takes away what its prune removed. A summary that does not
// count up to the run before (a run killed before it wrote the summary, none written yet) is
// not trusted: the store is walked and the summary written anew.

#include "platform/file_system.h"

#include <cstdint>
#include <string>

namespace varnholt {

using platform::PathString;

struct StoreChange {
    std::string LastRun; // the newest run in the store before this one began ("": none)
    std::string Run;     // this run's stamp
    std::int64_t Added = 0;
    std::int64_t Removed = 0;
};

// The store's bytes after the run, written down for the next run.
std::int64_t UpdateStoreSize(const PathString& target, const StoreChange& change);

} // namespace varnholt
