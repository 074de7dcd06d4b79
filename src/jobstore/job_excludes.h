// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each job leaves out, in the folder "excludes" beside the job file: "<ID>.ignore" holds
// the job's patterns one a line, as a .gitignore does (exclude_rules.h), and its setting in a
// line of its own that .gitignore reads as a comment:
//
//     #! delete_excluded = yes     a mirror run deletes from the backup what is left out
//     *.tmp
//     node_modules/
//     /Downloads/
//
// A file a job, as the holds are kept, so that two processes never write over each other's
// jobs. A line that cannot be used is told and passed over; the file is never written over
// with it gone: a change adds or takes out the lines it names and keeps every other line as it
// stands, an editor's save writes back every line it was shown, and the file is replaced whole
// (replacing_file.h). A job removed takes its file along.

#include "sync/exclude_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt {

// The folder beside the job file at jobFilePath, and the job's file in it.
std::string ExcludesFolder(const std::string& jobFilePath);
std::string JobExcludesPath(const std::string& jobFilePath, std::int32_t id);

// The job's rules; a line that cannot be used, or a file that cannot be read, is told in
// `refusals` (may be null).
ExcludeRules ReadJobExcludes(const std::string& jobFilePath, std::int32_t id,
                             std::vector<std::string>* refusals = nullptr);
// The job's patterns as its file lists them, comments and blank lines left out.
std::vector<std::string> ListedPatterns(const std::string& jobFilePath, std::int32_t id);

// A change of the job's file: patterns to add (each once) and to take out (each line that is
// the pattern exactly), and the setting when given.
struct ExcludesChange {
    std::vector<std::string> Add;
    std::vector<std::string> Remove;
    std::optional<bool> DeleteExcluded;
};
// Writes the change; a file that is there but cannot be read is not written over. `missing`
// (may be null) is given the patterns to take out that the file does not list; with any,
// nothing is written.
std::error_code ChangeJobExcludes(const std::string& jobFilePath, std::int32_t id,
                                  const ExcludesChange& change,
                                  std::vector<std::string>* missing = nullptr);
// Every line of the job's file but its setting's, and the setting, as an editor shows them;
// nothing when the file is there but cannot be read: an edit of it would lose its lines.
struct EditableExcludes {
    std::vector<std::string> Lines;
    bool DeleteExcluded = false;
};
std::error_code ReadEditableExcludes(const std::string& jobFilePath, std::int32_t id,
                                     EditableExcludes& excludes);
// Writes the job's file anew from an editor's lines (comments and blank lines kept as given)
// and the setting; no line and the setting off take the file away.
std::error_code ReplaceJobExcludes(const std::string& jobFilePath, std::int32_t id,
                                   const EditableExcludes& excludes);
// The job's file goes (the job was removed); no file is no failure.
std::error_code ForgetJobExcludes(const std::string& jobFilePath, std::int32_t id);

} // namespace varnholt
