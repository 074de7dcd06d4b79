#pragma once

// What a user does to the job list, shared by every front end: adding a job with the checks
// of its folders, forcing a job to run at the next check, removing a job. Each change runs as
// one unit of the job store and is saved at once.

#include "jobstore/dm_config.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt {

inline constexpr const char* SamePathError =
    "It's not possible to backup same path (source and target paths equals) !";
inline constexpr const char* SourceTooShortError = "Source path must have more than 2 characters";
inline constexpr const char* TargetTooShortError = "Target path must have more than 5 characters";

// The days a new job gets when its interval text is not a whole number.
inline constexpr std::int32_t DefaultInterval = 7;

// The text without leading and trailing blanks and control characters.
std::string TrimFolderText(std::string_view text);

// Checks the (trimmed) folder texts of a new job, in this order: neither may begin with the
// other, the source needs more than 2 characters, the target more than 5. Gives the message
// of the first check that fails, or an empty text. Where the folder that would contain the
// other lies on a file system that ignores letter case, so does the comparison.
std::string CheckNewJobFolders(const std::string& source, const std::string& target);

// True when the text begins with the prefix, compared as plain text, or with the letter case
// of both folded when ignoreCase is true.
bool BeginsWithFolderText(const std::string& text, const std::string& prefix, bool ignoreCase);

// The interval text as a whole number: leading blanks, a sign, and hexadecimal digits behind
// "$", "x" or "0x" are allowed; anything else, or a number beyond 32 bits, gives 7.
std::int32_t ParseIntervalText(std::string_view text);

// Appends a job with a new ID (TDmConfig::NewJobID) through KbmBackups and saves the job file;
// gives the ID.
// The folders get a final separator.
std::int32_t AddBackupJob(TDmConfig& config, const std::string& source, const std::string& target,
                          std::int32_t interval, bool mirror);

// Clears Status and LastUpdate of KbmBackups' current job, so that it runs at the next
// check, and saves. Does nothing on an empty table: a blank job must never be stored.
bool ForceBackup(TDmConfig& config);

// Removes KbmBackups' current job and saves. Does nothing on an empty table.
bool RemoveBackup(TDmConfig& config);

} // namespace varnholt
