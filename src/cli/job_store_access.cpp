// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/job_store_access.h"

#include "jobstore/date_time_text.h"
#include "jobstore/instance_lock.h"

#include <ostream>

namespace varnholt::cli {

bool TakeSchedulerTurn(Streams streams, platform::FileLock& lock) {
    bool held = false;
    // Two failures are told apart: an error code when the lock file cannot be used at all, and
    // held false when the lock exists but another process has it.
    if (std::error_code error = TakeSchedulerLock(lock, held)) {
        PrintError(streams,
                   "cannot take the lock file " + SchedulerLockPath() + ": " + error.message());
        return false;
    }
    if (!held) {
        PrintError(streams, "another Varnholt runs the backups of this job list (the desktop "
                            "program or varnholt-cli daemon); it runs the due jobs at its next "
                            "check, and 'varnholt-cli force ID' makes a job due there. To run "
                            "them here, stop it first.");
        return false;
    }
    return true;
}

bool LoadJobs(Streams streams, TDmConfig& config, LoadFor purpose) {
    // A change is merged with what the others wrote, under the job file's lock: the desktop
    // program or varnholt-cli daemon may run meanwhile.
    if (purpose == LoadFor::Changing)
        config.LockJobFileWhileInUse();
    // Only a JobStoreError is caught here; any other exception leaves this function.
    bool loaded = true;
    try {
        config.LoadBackups();
    } catch (const JobStoreError& error) {
        PrintError(streams, error.what());
        loaded = false;
    }
    // The load's warnings are printed even when the load failed, so the user still sees what was
    // found wrong before the error.
    for (const std::string& warning : config.LoadWarnings())
        PrintWarning(streams, warning);
    // Only a changing command adds this, since a reading command had nothing to change.
    if (!loaded && purpose == LoadFor::Changing)
        PrintError(streams, "nothing was changed.");
    return loaded;
}

std::string KeptFileWarning(TDmConfig& config) {
    // An empty name from TakeKeptUnreadFile gives an empty warning, which ReportSaveWarnings then
    // skips.
    std::string kept = config.TakeKeptUnreadFile();
    return kept.empty() ? kept : "the job file as it stood is kept as \"" + kept + "\"";
}

void ReportSaveWarnings(Streams streams, TDmConfig& config) {
    if (std::string warning = KeptFileWarning(config); !warning.empty())
        PrintWarning(streams, warning);
    // The save notes follow the kept-file warning, each printed as its own warning.
    for (const std::string& note : config.TakeSaveNotes())
        PrintWarning(streams, note);
}

bool ParseJobId(Streams streams, const std::string& text, std::int32_t& id) {
    // Any text ParseInteger rejects, such as a word or an empty argument, gets this error naming
    // the jobs command.
    if (ParseInteger(text, id))
        return true;
    PrintError(streams, "'" + text + "' is not a job ID; 'varnholt-cli jobs' lists them");
    return false;
}

bool LocateJob(Streams streams, TDmConfig& config, std::int32_t id) {
    // A successful Locate leaves KbmBackups on that job's record; callers then read its fields,
    // such as LogCommand reading "Log", or act on it, as RemoveBackup and ForceBackup do.
    if (config.KbmBackups.Locate("ID", id))
        return true;
    PrintError(streams, "there is no backup job #" + std::to_string(id) +
                            "; 'varnholt-cli jobs' lists them");
    return false;
}

} // namespace varnholt::cli
