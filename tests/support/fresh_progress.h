#pragma once

// The run progress is process-wide, and a terminated thread leaves its abort flags raised:
// tests that run the backup thread start every test from a quiet progress.

#include "sync/sync_progress.h"

namespace varnholt::test {

inline void ResetSharedProgress() {
    ResetProgress("");
    SyncProgress.RunLog.Clear();
    SyncProgress.SyncAbort = false;
    SyncProgress.WaitAbort = false;
    SyncProgress.Paused = false;
    SyncProgress.BackupRunning = false;
}

} // namespace varnholt::test
