// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/exclusions_dialog.h"

#include "jobstore/instance_lock.h"
#include "jobstore/job_excludes.h"
#include "sync/exclude_rules.h"
#include "sync/run_log.h"

#include <vector>

namespace varnholt::ui_model {
namespace {

// The lines of the box, without their line ends.
std::vector<std::string> LinesOf(std::string_view text) {
    // The text is split at '\n' and each line loses one trailing '\r', so CRLF text reads the
    // same. A final line end adds no empty line ("a\nb\n" gives two lines), an empty line between
    // others is kept, and "" gives none.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        // When no '\n' is left, end is npos, end - at is huge, and substr takes the rest of the
        // text.
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return lines;
}

} // namespace

// When the read fails, only Error is set and Subject stays default, so the caller checks Error
// first.
ExclusionsRead ReadExclusions(const std::string& jobFile, std::int32_t id,
                              const std::string& source) {
    ExclusionsRead read;
    EditableExcludes excludes;
    if (std::error_code error = ReadEditableExcludes(jobFile, id, excludes)) {
        read.Error = JobExcludesPath(jobFile, id) + " cannot be read: " + ReasonText(error);
        return read;
    }
    // Text starts empty and is filled below with one "\n" after each stored line, so LinesOf on it
    // gives the same lines back.
    read.Subject = {jobFile, id, source, {}, excludes.DeleteExcluded};
    for (const std::string& line : excludes.Lines)
        read.Subject.Text += line + "\n";
    return read;
}

std::string ExclusionsCaption(std::int32_t id) {
    return "Exclusions of backup #" + std::to_string(id);
}

std::string BadLinesText(std::string_view text) {
    std::string bad;
    const std::vector<std::string> lines = LinesOf(text);
    // Numbers count from 1, and messages are joined by "\n" with none before the first. Every bad
    // line is named, not just the first.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::string why = PatternFault(lines[i]); !why.empty())
            bad += (bad.empty() ? "" : "\n") + std::string("Line ") + std::to_string(i + 1) +
                   ": \"" + OneLineText(lines[i]) + "\" cannot be used: " + why;
    return bad;
}

std::string SaveExclusions(const ExclusionsSubject& subject, std::string_view text,
                           bool deleteExcluded) {
    // The check runs before the lock is taken, so a text with a bad line never touches the lock or
    // the file.
    if (std::string bad = BadLinesText(text); !bad.empty())
        return "Nothing was saved. " + bad;
    // Another front end may change the same job's patterns meanwhile, under the same lock.
    platform::FileLock lock;
    if (std::error_code error = lock.Acquire(JobFileLockPath()))
        return "Cannot lock the job list: " + error.message();
    // What is written is the text's lines as typed, blank ones included, with the box's setting
    // rather than the one read at the start.
    const EditableExcludes excludes{LinesOf(text), deleteExcluded};
    if (std::error_code error = ReplaceJobExcludes(subject.JobFile, subject.JobId, excludes))
        return "Cannot write the patterns of backup #" + std::to_string(subject.JobId) + " to " +
               JobExcludesPath(subject.JobFile, subject.JobId) + ": " + error.message();
    return {};
}

} // namespace varnholt::ui_model
