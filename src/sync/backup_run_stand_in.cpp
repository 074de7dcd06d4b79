// Until the whole run is in: the walk alone, never held.

#include "sync/backup_run.h"

#include "sync/sync_folders.h"

namespace varnholt {

BackupResult RunBackup(const BackupRequest& request) {
    BackupResult result;
    if (!SyncFolders(request.Source, request.Target, request.Flags, request.Options))
        result.Outcome = BackupOutcome::Failed;
    return result;
}

std::string HoldText(const HoldReport& hold) {
    return hold.Reason;
}

} // namespace varnholt
