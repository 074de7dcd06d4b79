// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_progress.h"

#include <utility>

namespace varnholt {

// Holds the single process-wide progress record and the calls that reset, snapshot and restore it.
// ResetProgress clears only the per-run figures, through RestoreCounters. ClearProgress builds on
// it to empty the log and lower every flag. AddLogLine formats one line with AppendLogLine and
// then appends it under the log's lock.
SyncProgressState SyncProgress;

void ResetProgress(std::string statusText) {
    SyncProgress.StatusText.Set(std::move(statusText));
    SyncProgress.CurrentPath.Clear();
    // A default ProgressCounters zeroes all six counters. Each counter is stored on its own, so a
    // reader may see some of them zeroed before the others.
    RestoreCounters({});
}

void ClearProgress() {
    ResetProgress("");
    SyncProgress.RunLog.Clear();
    SyncProgress.Paused = false;
    SyncProgress.BackupRunning = false;
    SyncProgress.SyncAbort = false;
    SyncProgress.WaitAbort = false;
}

ProgressCounters ReadCounters() {
    return {SyncProgress.FolderCount.load(),  SyncProgress.FileCount.load(),
            SyncProgress.CopiedFiles.load(),  SyncProgress.CopiedBytes.load(),
            SyncProgress.DeletedFiles.load(), SyncProgress.DeletedFolders.load()};
}

void RestoreCounters(const ProgressCounters& counters) {
    SyncProgress.FolderCount = counters.FolderCount;
    SyncProgress.FileCount = counters.FileCount;
    SyncProgress.CopiedFiles = counters.CopiedFiles;
    SyncProgress.CopiedBytes = counters.CopiedBytes;
    SyncProgress.DeletedFiles = counters.DeletedFiles;
    SyncProgress.DeletedFolders = counters.DeletedFolders;
}

void AppendLogLine(std::string& lines, std::string_view text) {
    lines.append(text);
    lines.append("\r\n");
}

void AddLogLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    AppendLogLine(line, text);
    SyncProgress.RunLog.Append(line);
}

} // namespace varnholt
