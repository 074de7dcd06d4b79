// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The job store: the table of backup jobs with its two cursors, the counter from which new
// job numbers are drawn, and the job file (backups.csv) that holds the table between runs.
//
// Locking: one recursive mutex guards the table and the job file. Every table operation and
// every SaveBackups and LoadBackups takes it on its own; a sequence that must run whole (the
// units of job_actions.h: adding, forcing or removing a job; the backup thread's start step
// and write-back step) holds it for its whole length through LockUnit():
//
//     {
//         auto unit = DmConfig.LockUnit();
//         ControlsHold hold(DmConfig.KbmBackups);
//         DmConfig.KbmBackupsL.Edit();
//         DmConfig.KbmBackupsL.Field(JobField::Status).SetAsString(StatusRunning);
//         DmConfig.KbmBackupsL.Post();
//         DmConfig.SaveBackups();
//     }
//
// The mutex is recursive so that the operations inside a unit can take it again. A unit
// never waits for the other thread, so holding it cannot deadlock the two.

#include "jobstore/job_table.h"
#include "platform/file_lock.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnholt {

struct ParsedJobFile;

class TDmConfig {
public:
    TDmConfig();
    TDmConfig(const TDmConfig&) = delete;
    TDmConfig& operator=(const TDmConfig&) = delete;

    // The creation handler: the table is open and empty, numbering starts at 0.
    void DataModuleCreate();
    // Runs before every post through KbmBackups: keeps LastBackupID at the highest ID seen.
    void KbmBackupsBeforePost(JobCursor& dataSet);

    // Holds the job store's lock for one unit; released when the returned lock goes.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockUnit() {
        return std::unique_lock<std::recursive_mutex>(Table.Lock());
    }

    // The job file: <application-data folder>/zan/Varnholt/backups.csv.
    std::string GetCSVPath() const;
    // Appends the jobs of the job file to the (empty) table, when the file exists. Line ends
    // may be CR LF, LF or CR. Reading never changes anything on the disk. What could not be
    // taken as it stood is told in LoadWarnings: a last update that cannot be read as a
    // date-time (the job stays, as one that never ran), a last line cut off in the middle (its
    // job is left out), and a job with no ID or with the ID of an earlier one (it gets a new
    // one). Throws JobStoreError when the file cannot be read or holds a number that cannot be
    // read; the jobs before stay loaded. Either way LastBackupID ends above every ID the file
    // holds, read or not, and a file not read whole is moved aside by the first save, so that no
    // save writes over the user's jobs (see LoadedInPart and TakeKeptUnreadFile).
    void LoadBackups();
    // What LoadBackups does with the jobs it read from the file at `path` (named in the
    // messages): appends them to the (empty) table, gives every job an ID of its own, and tells
    // or throws what could not be taken as it stood.
    void ApplyJobFile(const ParsedJobFile& file, const std::string& path);
    // What the last load could not take as it stood, one message each.
    std::vector<std::string> LoadWarnings() const;
    // True while the job file holds more than the table took from it: the next save first
    // moves the file aside under a name with the date and time.
    bool LoadedInPart() const;
    // Writes the whole table to the job file, creating its folders when they are missing.
    // Throws JobStoreError; the old file then stays as it was.
    //
    // Another process may have written the file since this store read or last wrote it (one
    // that started while the lock file was gone). Its changes are taken into the table first,
    // so that the save loses none of them: a job it added is kept, a job it removed goes, and
    // of a job that both changed each field keeps the value of the side that changed it, this
    // store's when both did. A job this store removed stays removed. A job that both added
    // under the same ID keeps the other's ID; this store's gets a new one (told in
    // TakeSaveNotes). A store that never read the file writes over it as it stands.
    // The job file's lock is held from the read to the write (see LockJobFileWhileInUse).
    void SaveBackups();
    // The save at the end of the program: as SaveBackups, except that a job file that was not
    // read whole and whose table has not changed since is left as it is.
    void SaveBackupsOnShutdown();
    // The name under which a save moved a job file that was not read whole aside, once: empty
    // when no save did since the last call.
    std::string TakeKeptUnreadFile();
    // What saves since the last call did beyond writing the file, as the user is told it: a
    // job of this store given a new ID.
    std::vector<std::string> TakeSaveNotes();

    // From now on every read and save of the job file holds the job file's lock
    // (jobstore/instance_lock.h) for its length, waiting while another process holds it: the
    // read-modify-write of a save then runs whole against every other front end. Without it
    // (tests, a store that only reads) nothing is locked.
    void LockJobFileWhileInUse();
    // Reads the job file and takes into the table what another process changed there since
    // this store read or wrote it, as SaveBackups does first. Nothing when it has not changed,
    // or this store never read it. A file not read whole is moved aside by the next save.
    // Throws JobStoreError when it cannot be read.
    void TakeInChangesOnDisk();

    // A number for a new job: the one after LastBackupID, which it raises. At the very top of
    // the range, the lowest positive number that no job has.
    std::int32_t NewJobID();

    // Fixes the date and time formats of the job file instead of the user's regional ones.
    void UseDateTimeFormats(std::optional<platform::DateTimeFormats> formats) {
        Table.UseFormats(std::move(formats));
    }
    // The formats in which date-times are read and written as text.
    platform::DateTimeFormats DateTimeFormats() const { return Table.Formats(); }
    // All jobs in table order, for views that show the whole table.
    std::vector<JobRecord> Jobs() const { return Table.Jobs(); }

    // The highest job number seen since creation. Read and written on the user interface
    // thread only (creation, loading, adding a job, KbmBackupsBeforePost).
    std::int32_t LastBackupID = 0;

private:
    JobTable Table;

public:
    JobCursor KbmBackups;  // the user interface's cursor; its posts run KbmBackupsBeforePost
    JobCursor KbmBackupsL; // the backup thread's cursor

private:
    // Gives every job that has no ID, or one that an earlier job has, a new one. `lines` are
    // the line numbers of the jobs in the file at `path`, in table order.
    void GiveEveryJobItsOwnID(const std::vector<std::size_t>& lines, const std::string& path);

    // The job file holds what the table does not (a line cut off, or lines after one that
    // could not be read): moved aside before the next save.
    bool UnreadFilePending = false;
    std::string KeptUnreadFile;
    std::vector<std::string> Warnings;
    // The table's change count when the load ended.
    std::uint64_t ChangesAtLoad = 0;
    std::vector<std::string> SaveNotes;

    // The job file's lock, held while a JobFileHold lives; holds nest.
    class JobFileHold {
    public:
        explicit JobFileHold(TDmConfig& config);
        ~JobFileHold();
        JobFileHold(const JobFileHold&) = delete;
        JobFileHold& operator=(const JobFileHold&) = delete;

    private:
        TDmConfig& Config;
    };
    bool LocksJobFile = false;
    int JobFileHolds = 0;
    platform::FileLock JobFileLock;

    // What this store knows of the job file, for a save to tell what another process changed
    // there: the file's bytes as last read or written (none before either), the jobs the
    // table held then by ID, and every ID ever among them.
    std::optional<std::string> FileAsKnown;
    std::map<std::int32_t, JobRecord> KnownJobs;
    std::set<std::int32_t> SeenIDs;
    // Notes the table as it stands as the content of the file.
    void RememberJobs();
    void MergeJobs(const ParsedJobFile& disk, bool whole);
    // A job of this store whose ID the other process gave to a job of its own gets a new one.
    void RenumberOwnJob(int place, JobRecord job);
    // A job on the disk that has no ID of its own there.
    void TakeInWithNewID(JobRecord job);
};

} // namespace varnholt
