// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one process-wide record of what a backup run is doing, shared by the engine and the
// backup thread (which write it) and the front ends (which show it). Every field is read and
// written whole: counters and flags are atomic words, texts are swapped under a small lock.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace varnholt {

// A text that one thread replaces and another reads, never half written.
class SharedText {
public:
    std::string Get() const {
        std::lock_guard lock(Guard);
        return Text;
    }
    void Set(std::string text) {
        std::lock_guard lock(Guard);
        Text.swap(text);
    }
    void Append(std::string_view text) {
        std::lock_guard lock(Guard);
        Text.append(text);
    }
    void Clear() { Set(std::string()); }

private:
    mutable std::mutex Guard;
    std::string Text;
};

struct SyncProgressState {
    SharedText StatusText;
    SharedText CurrentPath;
    SharedText RunLog;
    std::atomic<std::int64_t> FolderCount{0};
    std::atomic<std::int64_t> FileCount{0};
    std::atomic<std::int64_t> CopiedFiles{0};
    std::atomic<std::int64_t> CopiedBytes{0};
    // Entries a mirror run removed from the target, folders counted apart from files.
    std::atomic<std::int64_t> DeletedFiles{0};
    std::atomic<std::int64_t> DeletedFolders{0};
    std::atomic<bool> Paused{false};
    std::atomic<bool> BackupRunning{false};
    std::atomic<bool> SyncAbort{false};
    std::atomic<bool> WaitAbort{false};
};

extern SyncProgressState SyncProgress;

// The counters at one moment.
struct ProgressCounters {
    std::int64_t FolderCount = 0;
    std::int64_t FileCount = 0;
    std::int64_t CopiedFiles = 0;
    std::int64_t CopiedBytes = 0;
    std::int64_t DeletedFiles = 0;
    std::int64_t DeletedFolders = 0;
};
ProgressCounters ReadCounters();
// Sets the counters back to what ReadCounters gave: a walk that only planned counts nothing.
void RestoreCounters(const ProgressCounters& counters);

// Sets the status text and starts the counters and the current path afresh; the run log,
// the pause flag, the running flag and the abort flags stay as they are.
void ResetProgress(std::string statusText);

// Brings the whole record back to how the process starts it: texts empty, counters zero, every
// flag lowered. A front end calls it before a run begins, so that nothing an earlier run left
// (an abort flag above all) shows in it or stops it.
void ClearProgress();

// Appends one line to `lines`, ended by CR LF, the line end of every run log.
void AppendLogLine(std::string& lines, std::string_view text);

// Appends one line, ended by CR LF, to the run log. A run's walk writes through its RunLog
// instead (see run_log.h), which keeps its lines in the order of its steps.
void AddLogLine(std::string_view text);

} // namespace varnholt
