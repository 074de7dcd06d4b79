// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/dm_config.h"

#include "jobstore/job_file_parser.h"
#include "platform/file_system.h"

#include <algorithm>
#include <limits>
#include <set>

namespace varnholt {
namespace {

// Line numbers as an editor shows them, counted from 1.
std::string LineOf(std::size_t index, const std::string& path) {
    return "line " + std::to_string(index + 1) + " of \"" + path + "\"";
}

std::string KeptAtNextChange() {
    return "The file stays as it is until the next change, which first moves it aside as "
           "backups.csv.unread-<date>-<time>.";
}

std::string UnreadDateWarning(const UnreadDate& date, const std::string& path) {
    std::string what = date.Ambiguous ? " reads as more than one date (day and month either way "
                                        "round)"
                                      : " is not a date and time";
    return "The last update '" + date.Text + "' on " + LineOf(date.Line, path) + what +
           ": the job counts as never run and runs at the next check.";
}

// Joins a note to an error's text as a sentence of its own.
std::string WithNote(std::string text, const std::string& note) {
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text + " " + note;
}

} // namespace

TDmConfig::TDmConfig() : KbmBackups(Table, "KbmBackups"), KbmBackupsL(Table, "KbmBackupsL") {
    KbmBackups.BeforePost = [this](JobCursor& dataSet) { KbmBackupsBeforePost(dataSet); };
    DataModuleCreate();
}

void TDmConfig::DataModuleCreate() {
    LastBackupID = 0;
}

void TDmConfig::KbmBackupsBeforePost(JobCursor& dataSet) {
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
    for (const JobRecord& job : Table.Jobs())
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

// ---- The job file: reading ----

void TDmConfig::LoadBackups() {
    auto unit = LockUnit();
    Warnings.clear();
    UnreadFilePending = false;
    std::string path = GetCSVPath();
    if (!platform::EntryExists(path)) {
        FileAsKnown = std::string();
        return;
    }
    // Not in the middle of another process's save.
    JobFileHold hold(*this);
    std::string bytes;
    if (std::error_code error = platform::ReadWholeFile(path, bytes)) {
        UnreadFilePending = true;
        ChangesAtLoad = Table.ChangeCount();
        throw JobStoreError(
            WithNote("Cannot open file \"" + path + "\". " + error.message(), KeptAtNextChange()));
    }
    FileAsKnown = bytes;
    ApplyJobFile(ParseJobFile(bytes, Table.Formats()), path);
}

void TDmConfig::ApplyJobFile(const ParsedJobFile& file, const std::string& path) {
    auto unit = LockUnit();
    ControlsHold hold(KbmBackups);
    // The job of a date that cannot be read was read: the file need not be moved aside for it.
    for (const UnreadDate& date : file.UnreadDates)
        Warnings.push_back(UnreadDateWarning(date, path));
    for (const JobRecord& job : file.Jobs) {
        KbmBackups.Append();
        for (const JobFieldDef& def : JobFields)
            KbmBackups.Field(def.Field).SetValue(job[def.Field]);
        KbmBackups.Post();
    }
    auto finish = [&] {
        KbmBackups.First();
        if (file.HighestID)
            LastBackupID = std::max(LastBackupID, *file.HighestID);
        // Before the new IDs: a job given one is not in the file under it yet.
        RememberJobs();
        GiveEveryJobItsOwnID(file.JobLines, path);
        ChangesAtLoad = Table.ChangeCount();
    };
    if (file.Error) {
        finish();
        UnreadFilePending = true;
        throw JobStoreError(WithNote(file.Error->Text, "Reading stopped at " +
                                                           LineOf(file.Error->Line, path) + ". " +
                                                           KeptAtNextChange()));
    }
    if (file.CutOffLine) {
        UnreadFilePending = true;
        Warnings.push_back("The last line, " + LineOf(*file.CutOffLine, path) +
                           ", is cut off in the middle: it was left out. " + KeptAtNextChange());
    }
    finish();
}

void TDmConfig::GiveEveryJobItsOwnID(const std::vector<std::size_t>& lines,
                                     const std::string& path) {
    std::set<std::int32_t> seen;
    std::vector<JobRecord> jobs = Table.Jobs();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto* id = std::get_if<std::int32_t>(&jobs[i][JobField::ID]);
        if (id != nullptr && seen.insert(*id).second)
            continue;
        // The write-back of a run finds its job by ID: a job that shares one, or has none,
        // would have another's outcome written over it, or its own never written.
        std::int32_t fresh = NewJobID();
        KbmBackups.MoveTo(static_cast<int>(i));
        {
            ChangeScope edit(KbmBackups, ChangeScope::Begin::Edit);
            KbmBackups.Field(JobField::ID).SetAsInteger(fresh);
            KbmBackups.Post();
        }
        seen.insert(fresh);
        std::string where = LineOf(lines[i], path);
        Warnings.push_back(id != nullptr ? "Job #" + std::to_string(*id) + " on " + where +
                                               " has the ID of a job before it: it is job #" +
                                               std::to_string(fresh) + " now."
                                         : "The job on " + where + " has no ID: it is job #" +
                                               std::to_string(fresh) + " now.");
    }
    KbmBackups.First();
}

} // namespace varnholt
