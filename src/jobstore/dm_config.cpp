#include "jobstore/dm_config.h"

namespace varnholt {

TDmConfig::TDmConfig() : KbmBackups(Table, "KbmBackups"), KbmBackupsL(Table, "KbmBackupsL") {
    KbmBackups.BeforePost = [this](TJobCursor& dataSet) { KbmBackupsBeforePost(dataSet); };
    DataModuleCreate();
}

void TDmConfig::DataModuleCreate() {
    LastBackupID = 0;
}

void TDmConfig::KbmBackupsBeforePost(TJobCursor& dataSet) {
    std::int32_t id = dataSet.FieldByName("ID").AsInteger();
    if (id > LastBackupID)
        LastBackupID = id;
}

} // namespace varnholt
