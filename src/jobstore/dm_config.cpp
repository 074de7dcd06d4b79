#include "jobstore/dm_config.h"

#include <limits>
#include <set>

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

std::int32_t TDmConfig::NewJobID() {
    auto unit = LockUnit();
    if (LastBackupID < std::numeric_limits<std::int32_t>::max())
        return ++LastBackupID;
    // One more would overflow; a number that no job has is just as unique.
    std::set<std::int32_t> taken;
    for (const TJobRecord& job : Table.Jobs())
        if (const auto* id = std::get_if<std::int32_t>(&job[JobField::ID]))
            taken.insert(*id);
    std::int32_t id = 1;
    while (taken.contains(id))
        ++id;
    return id;
}

std::vector<std::string> TDmConfig::LoadWarnings() const {
    std::lock_guard guard(Table.Lock());
    return Warnings;
}

} // namespace varnholt
