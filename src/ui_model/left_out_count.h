// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a job's patterns leave out of its source, counted by a dry walk of the source as a run
// takes it (nothing below a folder left out is looked at), for the exclusions dialog's live
// count. Only the job's patterns count: those of .varnholtignore files are not the dialog's. A
// large source takes a while: the count runs on a thread of its own and a newer one stops the
// older.

#include "sync/exclude_rules.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace varnholt::ui_model {

struct LeftOutCount {
    bool SourceMissing = false;
    bool Stopped = false; // a newer count took its place
    std::int64_t Files = 0;
    std::int64_t Folders = 0;
};

// Walks the source under the patterns and counts the entries they leave out.
LeftOutCount CountLeftOut(const std::string& source, const PatternList& patterns,
                          std::stop_token stop = {});

// What the dialog shows of a count; nothing yet: it is being counted.
std::string LeftOutText(const std::optional<LeftOutCount>& count);

// One count at a time, off the caller's thread.
class LeftOutCounter {
public:
    // `done` is told on the counting thread when a count ends that no newer one replaced: a
    // view posts it to its own thread, then reads Latest.
    explicit LeftOutCounter(std::function<void()> done) : Done(std::move(done)) {}
    // Stops the count under way and waits for it.
    ~LeftOutCounter() { Stop(); }
    LeftOutCounter(const LeftOutCounter&) = delete;
    LeftOutCounter& operator=(const LeftOutCounter&) = delete;

    // Counts anew with these patterns; Latest is nothing until the count ends.
    void Start(const std::string& source, const std::string& patternsText);
    std::optional<LeftOutCount> Latest() const;

private:
    void Stop();

    std::function<void()> Done;
    mutable std::mutex Lock;
    std::optional<LeftOutCount> Result;
    std::jthread Worker;
};

} // namespace varnholt::ui_model
