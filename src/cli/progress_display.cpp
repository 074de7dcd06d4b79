// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_display.h"

#include "cli/display_width.h"
#include "platform/terminal.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace varnholt::cli {

std::string FormatBytes(std::int64_t bytes) {
    static constexpr const char* Units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    // Below 1024 the exact count shows with no decimal, as "512 B".
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    int unit = 0;
    // Dividing stops at unit 6, the last entry of Units. For example, 1572864 becomes 1536 and
    // then 1.5, which prints as "1.5 MiB".
    while (value >= 1024 && unit < 6) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

std::string CountersText(const ProgressCounters& counters) {
    return "folders " + std::to_string(counters.FolderCount) + ", files " +
           std::to_string(counters.FileCount) + ", copied files " +
           std::to_string(counters.CopiedFiles) + ", copied bytes " +
           FormatBytes(counters.CopiedBytes);
}

std::string SummaryText(const ProgressCounters& counters, std::chrono::duration<double> elapsed) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", elapsed.count());
    // The summary follows the readable byte count with the exact one in parentheses, for example
    // "1.5 MiB (1572864)".
    return CountersText(counters) + " (" + std::to_string(counters.CopiedBytes) + "), deleted " +
           std::to_string(counters.DeletedFiles) + " files, " +
           std::to_string(counters.DeletedFolders) + " folders, elapsed " + seconds;
}

std::string RunLogText(const std::string& runLog) {
    return ReadableLog(runLog, "\n");
}

std::string ProgressLine(const ProgressCounters& counters, std::string_view path, double seconds,
                         std::int64_t plannedBytes, std::size_t columns) {
    std::string line = CountersText(counters);
    // The rate is left out until some time has passed, which keeps the division away from zero
    // seconds.
    if (seconds > 0)
        line += ", " +
                FormatBytes(static_cast<std::int64_t>(static_cast<double>(counters.CopiedBytes) /
                                                      seconds)) +
                "/s";
    // Integer arithmetic with a cap of 100, so the line never shows more than 100%. For example,
    // 750 copied of 1000 planned shows "75%".
    if (plannedBytes > 0)
        line +=
            ", " +
            std::to_string(std::min<std::int64_t>(100, counters.CopiedBytes * 100 / plannedBytes)) +
            "%";
    if (!path.empty() && DisplayWidth(line) + 6 < columns) {
        std::size_t room = columns - DisplayWidth(line) - 2;
        line += "  " + (DisplayWidth(path) > room ? "..." + LastColumns(path, room - 3)
                                                  : std::string(path));
    }
    // The cut to `columns` also holds when no path was added, for instance on a very narrow
    // terminal.
    return FirstColumns(line, columns);
}

ProgressDisplay::ProgressDisplay(Streams streams)
    : Out(streams), Started(std::chrono::steady_clock::now()) {
    // Without live progress, or under --quiet, no worker starts. Worker then is not joinable, so
    // Show never runs and ClearLine writes nothing.
    if (Out.LiveProgress && !Out.Quiet)
        Worker = std::thread([this] {
            // The worker holds Guard while it draws, so Say, Fail and Warn, which take Guard too,
            // cannot write into a half-drawn line. wait_for releases the lock while it waits.
            std::unique_lock lock(Guard);
            // wait_for returns false when 500 ms pass with Stopping still unset, and the line is
            // redrawn. It returns true once Stop has set Stopping and notified.
            while (
                !Wake.wait_for(lock, std::chrono::milliseconds(500), [this] { return Stopping; }))
                Show();
        });
}

ProgressDisplay::~ProgressDisplay() {
    Stop();
}

void ProgressDisplay::Stop() {
    {
        std::lock_guard lock(Guard);
        // A second Stop, such as the destructor's after an explicit one, returns here, so Taken
        // keeps the time measured at the first.
        if (Stopping)
            return;
        Stopping = true;
    }
    Taken = std::chrono::steady_clock::now() - Started;
    Wake.notify_all();
    if (Worker.joinable()) {
        Worker.join();
        // After the join nothing redraws any more, so this clear removes the progress line for
        // good.
        Out.Err << "\r\x1b[K" << std::flush;
    }
}

void ProgressDisplay::ClearLine() {
    if (Worker.joinable() && !Stopping)
        Out.Err << "\r\x1b[K" << std::flush;
}

void ProgressDisplay::Say(const std::string& line) {
    if (Out.Quiet)
        return;
    std::lock_guard lock(Guard);
    ClearLine();
    Out.Out << line << '\n' << std::flush;
}

void ProgressDisplay::Fail(const std::string& line) {
    std::lock_guard lock(Guard);
    ClearLine();
    Out.Err << line << '\n' << std::flush;
}

void ProgressDisplay::Warn(const std::string& message) {
    std::lock_guard lock(Guard);
    ClearLine();
    PrintWarning(Out, message);
    Out.Err << std::flush;
}

void ProgressDisplay::Show() {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - Started;
    Out.Err << "\r\x1b[K"
            << ProgressLine(ReadCounters(), SyncProgress.CurrentPath.Get(), seconds.count(),
                            PlannedBytes.load(),
                            static_cast<std::size_t>(platform::TerminalColumns()) - 1)
            << std::flush;
}

} // namespace varnholt::cli
