// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/shutdown.h"

#include <exception>

namespace varnholt::ui_model {

void StopBackupThread(std::unique_ptr<TBackupThread>& thread) {
    if (!thread)
        return;
    thread->Terminate();
    thread->WaitFor();
    // The shared BackupThread is cleared only while it still points at this thread. The reset
    // comes after WaitFor, so the object is not destroyed while its run goes on.
    TBackupThread* mine = thread.get();
    BackupThread.compare_exchange_strong(mine, nullptr);
    thread.reset();
}

std::string ShutDownBackups(std::unique_ptr<TBackupThread>& thread, TDmConfig& config) {
    // The thread is stopped before the save, so the file is written after the last run has changed
    // it.
    StopBackupThread(thread);
    try {
        config.SaveBackupsOnShutdown();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

} // namespace varnholt::ui_model
