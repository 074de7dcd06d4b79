// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/left_out_count.h"

#include "platform/file_system.h"
#include "platform/path_text.h"

#include <memory>
#include <vector>

namespace varnholt::ui_model {
namespace {

namespace fs = platform;

std::string Count(std::int64_t count, std::string_view one, std::string_view many) {
    // Count(1, "file", "files") gives "1 file"; any other count, 0 included, takes the plural.
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The folders still to walk, each with the patterns' state in it.
struct PendingFolder {
    PathString Path;
    // Each folder owns the pattern state built from its parent's level and its own name, so
    // patterns tied to a depth or path apply as the walk goes down.
    std::unique_ptr<ExcludeLevel> Level;
};

} // namespace

LeftOutCount CountLeftOut(const std::string& source, const PatternList& patterns,
                          std::stop_token stop) {
    LeftOutCount count;
    std::vector<PendingFolder> pending;
    // The walk is depth-first through an explicit stack, so deep trees do not grow the call stack.
    // Order does not matter, since only totals are kept.
    pending.push_back({source, std::make_unique<ExcludeLevel>(&patterns)});
    while (!pending.empty()) {
        PendingFolder folder = std::move(pending.back());
        pending.pop_back();
        fs::FolderReader reader;
        // A true result from Open means the folder could not be opened. At the source this ends
        // the count; below it, that folder is just skipped.
        if (reader.Open(folder.Path)) {
            // The source itself: nothing can be counted. Below it, what cannot be read is left
            // to the run to tell.
            if (folder.Path != source)
                continue;
            count.SourceMissing = true;
            return count;
        }
        // Checked after the source opens, so an unreadable source is still reported even with no
        // patterns. With none, the zero count is returned at once.
        if (patterns.Empty())
            return count;
        fs::EntryInfo entry;
        while (reader.Next(entry)) {
            // The stop request is checked before each entry, so a new edit ends a long walk within
            // one entry.
            if (stop.stop_requested()) {
                count.Stopped = true;
                return count;
            }
            // An excluded folder counts as one and is not entered, so what lies inside it adds
            // nothing.
            if (folder.Level->Excludes(entry.Name, entry.IsFolder)) {
                ++(entry.IsFolder ? count.Folders : count.Files);
                continue;
            }
            // A link to a folder is not entered, so that no loop of links can hold the walk.
            if (entry.IsFolder && !entry.IsLink)
                pending.push_back({fs::JoinPath(folder.Path, entry.Name),
                                   std::make_unique<ExcludeLevel>(*folder.Level, entry.Name)});
        }
    }
    return count;
}

std::string LeftOutText(const std::optional<LeftOutCount>& count) {
    if (!count)
        return "Counting what the patterns leave out\u2026";
    if (count->SourceMissing)
        return "The source folder cannot be read now: nothing was counted.";
    if (count->Files == 0 && count->Folders == 0)
        return "The patterns leave out nothing in the source folder now.";
    std::string parts;
    // With 2 files and 1 folder, this gives "The patterns leave out 2 files and 1 folder with all
    // in it of the source folder now."
    if (count->Files > 0)
        parts = Count(count->Files, "file", "files");
    if (count->Folders > 0)
        parts += (parts.empty() ? "" : " and ") +
                 Count(count->Folders, "folder with all in it", "folders with all in them");
    return "The patterns leave out " + parts + " of the source folder now.";
}

void LeftOutCounter::Start(const std::string& source, const std::string& patternsText) {
    // Stop joins any earlier worker first, so two counts never run at once and no old result can
    // land after the reset.
    Stop();
    {
        // The count before has ended: Stop waited for it.
        std::lock_guard lock(Lock);
        // With Result empty, Latest gives nullopt until this count ends, and LeftOutText shows
        // "Counting…" meanwhile.
        Result.reset();
    }
    // source and patternsText are captured by value, so the caller's strings may change or go
    // while the worker runs. The patterns are parsed on the worker.
    Worker = std::jthread([this, source, patternsText](std::stop_token stop) {
        const PatternList patterns(patternsText, "");
        LeftOutCount count = CountLeftOut(source, patterns, stop);
        // A stopped count is dropped: Result stays empty and Done is not called, so a partial
        // count is never shown.
        if (count.Stopped)
            return;
        {
            std::lock_guard lock(Lock);
            Result = count;
        }
        // Done, when set, runs on the worker thread after the lock is released, so it may call
        // Latest without deadlock.
        if (Done)
            Done();
    });
}

std::optional<LeftOutCount> LeftOutCounter::Latest() const {
    std::lock_guard lock(Lock);
    return Result;
}

void LeftOutCounter::Stop() {
    // Without a running worker this does nothing. Otherwise it asks the walk to stop and waits
    // until the thread has ended.
    if (Worker.joinable()) {
        Worker.request_stop();
        Worker.join();
    }
}

} // namespace varnholt::ui_model
