// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/store_size.h"

#include "platform/replacing_file.h"
#include "sync/run_plan.h"
#include "sync/version_store.h"

#include <charconv>

namespace varnholt {

namespace fs = platform;

namespace {

constexpr std::string_view SummaryName = "store-size";

PathString SummaryPath(const PathString& target) {
    return fs::JoinPath(StoreFolder(target), PathString(SummaryName));
}

// The bytes the summary counts up to the run `lastRun`; -1 when it counts up to another run,
// or cannot be read whole.
std::int64_t SummaryBytes(const PathString& target, const std::string& lastRun) {
    std::string text;
    if (fs::ReadWholeFile(SummaryPath(target), text))
        return lastRun.empty() ? 0 : -1; // the first run of a store
    std::int64_t bytes = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error != std::errc() || text.substr(end - text.data()) != " " + lastRun + "\n")
        return -1;
    return bytes;
}

std::int64_t WalkedBytes(const PathString& target) {
    std::int64_t bytes = 0;
    ForEachFileBelow(VersionsFolder(target),
                     [&](const PathString&, const fs::EntryInfo& entry) { bytes += entry.Size; });
    return bytes;
}

} // namespace

std::int64_t UpdateStoreSize(const PathString& target, const StoreChange& change) {
    std::int64_t bytes = SummaryBytes(target, change.LastRun);
    if (bytes >= 0)
        bytes += change.Added - change.Removed;
    if (bytes < 0) // a summary that went wrong somehow is no count
        bytes = WalkedBytes(target);
    // Without it the next run walks the store, and counts all the same.
    fs::ReplaceFileContent(SummaryPath(target), std::to_string(bytes) + " " + change.Run + "\n");
    return bytes;
}

} // namespace varnholt
