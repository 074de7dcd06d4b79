// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The live progress line of a run on a terminal, and the summary at its end.

#include "cli/cli.h"
#include "sync/sync_progress.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace varnholt::cli {

// Byte counts as people read them: "512 B", "1.5 MiB".
std::string FormatBytes(std::int64_t bytes);

// The counters of the run progress on one line.
std::string CountersText(const ProgressCounters& counters);

// The live line of a run: the counters, the rate the bytes are copied at, the share of the
// planned bytes where a dry run gave them (`plannedBytes` above 0), and as much of the current
// path as fits; never more than `columns` columns, cut between characters.
std::string ProgressLine(const ProgressCounters& counters, std::string_view path, double seconds,
                         std::int64_t plannedBytes, std::size_t columns);

// While it lives, and when the streams ask for it (and --quiet does not), rewrites one line
// on Err twice a second with ProgressLine. Clears the line when it ends.
class ProgressDisplay {
public:
    explicit ProgressDisplay(Streams streams);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // Writes a line to Out without tearing the progress line; nothing under --quiet.
    void Say(const std::string& line);
    // Writes a line that tells of a failure to Err without tearing the progress line.
    void Fail(const std::string& line);
    // Writes a warning (PrintWarning) to Err without tearing the progress line.
    void Warn(const std::string& message);
    // The bytes the run is to copy, as a dry run found them: the line shows its share.
    void Plan(std::int64_t bytes) { PlannedBytes = bytes; }
    // Stops the line; the time taken so far stays readable.
    void Stop();
    std::chrono::duration<double> Elapsed() const { return Taken; }

private:
    void Show();
    // Clears the progress line where it is shown; under Guard.
    void ClearLine();

    Streams Out;
    std::chrono::steady_clock::time_point Started;
    std::chrono::duration<double> Taken{0};
    std::mutex Guard;
    std::condition_variable Wake;
    bool Stopping = false;
    std::atomic<std::int64_t> PlannedBytes{0};
    std::thread Worker;
};

// "folders 3, files 12, copied files 2, copied bytes 1.5 MiB (1572864), elapsed 0.4 s"
std::string SummaryText(const ProgressCounters& counters, std::chrono::duration<double> elapsed);

// The run log as a person reads it (ReadableLog), every name in it as it was written (a line
// break in a name as its picture, see OneLineText).
std::string RunLogText(const std::string& runLog);

} // namespace varnholt::cli
