// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What is done to the job list, each change as one unit of the job store and saved at once.
// By a user, through any front end: adding a job with the checks of its folders, forcing a job
// to run at the next check, removing a job. By the backup thread: starting a due job and
// writing back the outcome of its run.

#include "jobstore/dm_config.h"
#include "jobstore/job.h"
#include "jobstore/last_outcome.h"
#include "jobstore/run_history.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt {

inline constexpr const char* SamePathError =
    "It's not possible to backup same path (source and target paths equals) !";
inline constexpr const char* SourceTooShortError = "Source path must have more than 2 characters";
inline constexpr const char* TargetTooShortError = "Target path must have more than 5 characters";

// The days a new job gets when its interval text is not a whole number.
inline constexpr std::int32_t DefaultInterval = 7;

// The text without leading and trailing blanks and control characters.
std::string TrimFolderText(std::string_view text);

// A folder text as a new job keeps it: exactly as typed, blanks inside and at either end
// included (a folder's name may hold them), or empty when nothing but blanks was typed.
std::string FolderTextAsTyped(std::string_view text);

// Checks the folder texts of a new job, as they are to be kept, in this order:
// - neither begins or ends with a blank (or a control character) unless a folder has that
//   name: such a blank is mostly a slip of typing or pasting, and a job kept with it would
//   name no folder, while trimming it might name another folder than the one typed;
// - neither lies inside the other, nor are they the same folder;
// - the source has more than 2 characters, the target more than 5.
// Gives the message of the first check that fails, or an empty text. Where the folder that
// would contain the other lies on a file system that ignores letter case, so does the
// comparison.
std::string CheckNewJobFolders(const std::string& source, const std::string& target);

// Why a new job cannot back up into `target`: it is another job's target, lies inside one or
// holds one, so that each job's mirror would delete the other's backup as files its source
// lacks. Names the other job; "" when the target is apart from every job's.
std::string CheckTargetOfOtherJobs(const std::vector<JobRecord>& jobs, const std::string& target);

// What a new job's folders that are not there now will do to it, one sentence each, or "" when
// the folder is there. A share may be offline while the job is added, so a missing folder is no
// refusal; but a typing error would otherwise show only as a failed run, later. A run makes
// only the target folder itself, so it is the folder that is to hold the target that counts.
std::string MissingSourceWarning(const std::string& source);
std::string MissingTargetParentWarning(const std::string& target);

// The interval text as a whole number: leading blanks, a sign, and hexadecimal digits behind
// "$", "x" or "0x" are allowed; anything else, or a number beyond 32 bits, gives 7.
std::int32_t ParseIntervalText(std::string_view text);

// The interval text as a whole number, in the forms ParseIntervalText reads, blanks around it
// allowed; nothing for anything else ("weekly", an empty text), so that a user's text is never
// read as 7 days without a word.
std::optional<std::int32_t> ReadIntervalText(std::string_view text);

// Appends a job with a new ID (TDmConfig::NewJobID) through KbmBackups and saves the job file;
// gives the ID.
// The folders get a final separator. Throws JobStoreError with CheckTargetOfOtherJobs' text
// when the target overlaps another job's, checked against the jobs on disk in the same unit.
std::int32_t AddBackupJob(TDmConfig& config, const std::string& source, const std::string& target,
                          std::int32_t interval, bool mirror);

// Clears Status and LastUpdate of KbmBackups' current job, so that it runs at the next
// check, and saves. Does nothing on an empty table: a blank job must never be stored.
bool ForceBackup(TDmConfig& config);

// Removes KbmBackups' current job and saves; its settings, its hold and its last outcome
// beside the job file go with it. Does nothing on an empty table.
bool RemoveBackup(TDmConfig& config);

// A job as the backup thread runs it: read after its start step.
struct JobRun {
    std::int32_t ID = 0;
    std::string Mode;
    std::string Source;
    std::string Target;
};

// Moves the backup thread's cursor (KbmBackupsL) to the first job left at "R" by a run cut
// short; false when there is none, and the cursor stays where it was.
bool FindJobLeftRunning(TDmConfig& config);

// The start step of the job under the backup thread's cursor: when it is due at `now`, its
// Status becomes "R" (and an empty Mode "M") and the job file is saved, all as one unit.
// Nothing when the table is empty or the job is not due. Throws JobStoreError when the save
// fails.
std::optional<JobRun> BeginDueJob(TDmConfig& config, double now);

// The write-back step, as one unit: finds the job again by its ID through the backup thread's
// cursor; its Status becomes " ", its Log the run log and, when the run succeeded, its
// LastUpdate `now`; the job file is saved. False, and nothing written, when the job is gone
// (removed while it ran). Throws JobStoreError when the save fails.
bool RecordJobOutcome(TDmConfig& config, std::int32_t id, bool ok, const std::string& log,
                      double now);

// Keeps the outcome of the job's run beside the job file, in one unit with the check that the
// job is still there, so that a job removed meanwhile leaves no outcome behind. False when the
// job is gone or the file could not be written.
bool KeepLastOutcome(TDmConfig& config, std::int32_t id, const LastOutcome& outcome);
// The same for the whole run: its outcome, and the run in front of the job's run history
// (run_history.h).
bool KeepRunRecord(TDmConfig& config, std::int32_t id, const RunRecord& run);

} // namespace varnholt
