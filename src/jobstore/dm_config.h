#pragma once

// The job store: the table of backup jobs with its two cursors, the counter from which new
// job numbers are drawn, and the job file (backups.csv) that holds the table between runs.
//
// Locking: one recursive mutex guards the table and the job file. Every table operation and
// every SaveBackups and LoadBackups takes it on its own; a sequence that must run whole
// (adding, forcing or removing a job; the backup thread's start step and write-back step)
// holds it for its whole length through LockUnit():
//
//     {
//         auto unit = DmConfig.LockUnit();
//         TControlsHold hold(DmConfig.KbmBackups);
//         DmConfig.KbmBackupsL.Edit();
//         DmConfig.KbmBackupsL.FieldByName("Status").SetAsString("R");
//         DmConfig.KbmBackupsL.Post();
//         DmConfig.SaveBackups();
//     }
//
// The mutex is recursive so that the operations inside a unit can take it again. A unit
// never waits for the other thread, so holding it cannot deadlock the two.

#include "jobstore/job_table.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace varnholt {

class TDmConfig {
public:
    TDmConfig();
    TDmConfig(const TDmConfig&) = delete;
    TDmConfig& operator=(const TDmConfig&) = delete;

    // The creation handler: the table is open and empty, numbering starts at 0.
    void DataModuleCreate();
    // Runs before every post through KbmBackups: keeps LastBackupID at the highest ID seen.
    void KbmBackupsBeforePost(TJobCursor& dataSet);

    // Holds the job store's lock for one unit; released when the returned lock goes.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockUnit() {
        return std::unique_lock<std::recursive_mutex>(Table.Lock());
    }

    // The job file: <application-data folder>/zan/Varnholt/backups.csv.
    std::string GetCSVPath() const;
    // Appends the jobs of the job file to the (empty) table, when the file exists. Throws
    // EJobStoreError when the file cannot be read or holds a value that cannot be read; the
    // unread file is then kept beside it under a name with the date and time, so that no
    // later save can overwrite it, and the error's text names the kept file.
    void LoadBackups();
    // Writes the whole table to the job file, creating its folders when they are missing.
    // Throws EJobStoreError; the old file then stays as it was.
    void SaveBackups();

    // Fixes the date and time formats of the job file instead of the user's regional ones.
    void UseDateTimeFormats(std::optional<platform::DateTimeFormats> formats) {
        Table.UseFormats(std::move(formats));
    }
    // The formats in which date-times are read and written as text.
    platform::DateTimeFormats DateTimeFormats() const { return Table.Formats(); }
    // All jobs in table order, for views that show the whole table.
    std::vector<TJobRecord> Jobs() const { return Table.Jobs(); }

    // The highest job number seen since creation. Read and written on the user interface
    // thread only (creation, loading, adding a job, KbmBackupsBeforePost).
    std::int32_t LastBackupID = 0;

private:
    TJobTable Table;

public:
    TJobCursor KbmBackups;  // the user interface's cursor; its posts run KbmBackupsBeforePost
    TJobCursor KbmBackupsL; // the backup thread's cursor

private:
    void KeepUnreadFile(const std::string& path, const std::string* content, std::string& note);

    // A file that failed to load and could not be kept at once: kept before the next save.
    bool UnreadFilePending = false;
};

} // namespace varnholt
