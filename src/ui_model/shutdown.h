// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop program's end, the same in every view: the backup thread is told to stop and
// waited for (a running copy stops at its next check), then the job file is saved.

#include "jobstore/dm_config.h"
#include "scheduler/backup_thread.h"

#include <memory>
#include <string>

namespace varnholt::ui_model {

// Stops the thread, waits for its run to end and releases it; nothing when there is none.
void StopBackupThread(std::unique_ptr<TBackupThread>& thread);

// Stops the thread, then saves the job file: a job cut short stays "R" in it, so that the next
// start begins at that job. Gives the save's error text, empty when it went; the view shows it
// in a box, or on the error output when nobody may be there to answer one.
std::string ShutDownBackups(std::unique_ptr<TBackupThread>& thread, TDmConfig& config);

} // namespace varnholt::ui_model
