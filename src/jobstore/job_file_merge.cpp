// SPDX-License-Identifier: GPL-3.0-or-later
// What a save takes in from the job file before it writes it: the changes of another process
// that wrote the file since this one read it. Every front end may change the job list while
// another runs (the desktop program, varnholt-cli daemon, a varnholt-cli command): each save
// merges what the others wrote, under the job file's lock, so that no change is lost.

#include "jobstore/dm_config.h"
#include "jobstore/job_file_parser.h"
#include "platform/file_system.h"

#include <algorithm>
#include <utility>

namespace varnholt {
namespace {

const std::int32_t* IdOf(const JobRecord& job) {
    return std::get_if<std::int32_t>(&job[JobField::ID]);
}

// The place of the job with the ID in the table, or -1.
int PlaceOf(const std::vector<JobRecord>& jobs, std::int32_t id) {
    auto found = std::find_if(jobs.begin(), jobs.end(), [id](const JobRecord& job) {
        const std::int32_t* jobId = IdOf(job);
        return jobId != nullptr && *jobId == id;
    });
    return found == jobs.end() ? -1 : static_cast<int>(found - jobs.begin());
}

bool SameButID(JobRecord a, JobRecord b) {
    a[JobField::ID] = b[JobField::ID];
    return a == b;
}

// Each field as the side that changed it since `known` has it; this store's when both did.
JobRecord Merged(const JobRecord& known, const JobRecord& ours, const JobRecord& disk) {
    JobRecord merged = ours;
    for (std::size_t i = 0; i < merged.Values.size(); ++i)
        if (ours.Values[i] == known.Values[i])
            merged.Values[i] = disk.Values[i];
    return merged;
}

} // namespace

void TDmConfig::RememberJobs() {
    KnownJobs.clear();
    for (const JobRecord& job : Table.Jobs())
        if (const std::int32_t* id = IdOf(job)) {
            KnownJobs.emplace(*id, job);
            SeenIDs.insert(*id);
        }
}

void TDmConfig::TakeInChangesOnDisk() {
    auto unit = LockUnit();
    std::string path = GetCSVPath();
    // A file that could not be read whole is moved aside by the save: nothing in it is lost.
    if (!FileAsKnown || UnreadFilePending || !platform::EntryExists(path))
        return;
    JobFileHold hold(*this);
    std::string bytes;
    if (std::error_code error = platform::ReadWholeFile(path, bytes))
        throw JobStoreError("Cannot open file \"" + path + "\" to keep what changed there. " +
                            error.message());
    if (bytes == *FileAsKnown)
        return;
    ParsedJobFile disk = ParseJobFile(bytes, Table.Formats());
    bool whole = !disk.Error && !disk.CutOffLine;
    MergeJobs(disk, whole);
    FileAsKnown = std::move(bytes);
    RememberJobs();
    if (!whole) {
        UnreadFilePending = true;
        ChangesAtLoad = Table.ChangeCount();
    }
}

void TDmConfig::MergeJobs(const ParsedJobFile& disk, bool whole) {
    if (disk.HighestID)
        LastBackupID = std::max(LastBackupID, *disk.HighestID);
    std::set<std::int32_t> onDisk;
    for (const JobRecord& job : disk.Jobs) {
        const std::int32_t* id = IdOf(job);
        if (id == nullptr || !onDisk.insert(*id).second) {
            TakeInWithNewID(job);
            continue;
        }
        std::vector<JobRecord> ours = Table.Jobs();
        int place = PlaceOf(ours, *id);
        auto known = KnownJobs.find(*id);
        if (place < 0) {
            // Not seen here before: the other process added it. Seen: removed here.
            if (!SeenIDs.contains(*id))
                Table.AppendRecord(job);
        } else if (known != KnownJobs.end()) {
            JobRecord merged = Merged(known->second, ours[static_cast<std::size_t>(place)], job);
            if (!(merged == ours[static_cast<std::size_t>(place)]))
                Table.ReplaceRecord(place, std::move(merged));
        } else if (!(ours[static_cast<std::size_t>(place)] == job)) {
            RenumberOwnJob(place, ours[static_cast<std::size_t>(place)]);
            Table.AppendRecord(job);
        }
    }
    // What the other process removed goes here too; but only when the file was read whole,
    // or a job after a line that could not be read would count as removed.
    if (!whole)
        return;
    std::vector<JobRecord> ours = Table.Jobs();
    for (int place = static_cast<int>(ours.size()) - 1; place >= 0; --place) {
        const std::int32_t* id = IdOf(ours[static_cast<std::size_t>(place)]);
        if (id != nullptr && KnownJobs.contains(*id) && !onDisk.contains(*id))
            Table.RemoveRecord(place);
    }
}

void TDmConfig::RenumberOwnJob(int place, JobRecord job) {
    std::int32_t old = *IdOf(job);
    std::int32_t fresh = NewJobID();
    job[JobField::ID] = fresh;
    Table.ReplaceRecord(place, std::move(job));
    SaveNotes.push_back("Another Varnholt instance added a job #" + std::to_string(old) +
                        " of its own meanwhile: the job #" + std::to_string(old) +
                        " added here is job #" + std::to_string(fresh) + " now.");
}

void TDmConfig::TakeInWithNewID(JobRecord job) {
    // A copy of a job the table holds (a line copied in an editor, or the job the load gave a
    // new ID to) is that job; anything else is kept under an ID of its own.
    for (const JobRecord& ours : Table.Jobs())
        if (SameButID(ours, job))
            return;
    std::int32_t fresh = NewJobID();
    job[JobField::ID] = fresh;
    Table.AppendRecord(std::move(job));
    SaveNotes.push_back("A job that another Varnholt instance wrote to the job file without an "
                        "ID of its own is job #" +
                        std::to_string(fresh) + " now.");
}

std::vector<std::string> TDmConfig::TakeSaveNotes() {
    auto unit = LockUnit();
    return std::exchange(SaveNotes, {});
}

} // namespace varnholt
