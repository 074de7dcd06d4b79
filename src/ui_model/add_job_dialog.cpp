// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/add_job_dialog.h"

#include "jobstore/job_actions.h"
#include "jobstore/job_excludes.h"
#include "jobstore/job_settings.h"
#include "sync/sync_progress.h"
#include "ui_model/exclusion_defaults.h"
#include "ui_model/first_run_preview.h"
#include "ui_model/window_texts.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>

namespace varnholt::ui_model {
namespace {

// Folders are kept as full paths: a relative one would name another folder for every working
// folder the program happens to start in.
bool IsFullPath(const std::string& folder) {
    return std::filesystem::path(folder).is_absolute();
}

// The days as typed, blanks around them allowed; nothing for anything else.
std::optional<int> ParseKeepDays(const std::string& text) {
    const std::string digits = TrimFolderText(text);
    int days = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, days);
    if (digits.empty() || error != std::errc() || stop != end || days < 0)
        return std::nullopt;
    return days;
}

// A job the backup thread has begun and not yet written back.
bool AnyJobRunning(const std::vector<JobRecord>& jobs) {
    return std::any_of(jobs.begin(), jobs.end(), [](const JobRecord& record) {
        return JobOf(record).Status == StatusRunning;
    });
}

// The ticked groups' patterns as a job's rules.
ExcludeRules TickedRules(const std::vector<std::string>& patterns) {
    std::string text;
    for (const std::string& pattern : patterns)
        text += pattern + "\n";
    return {PatternList(text, ""), false};
}

void AddChecked(TDmConfig& config, NewJobCheck& check, bool mirror,
                const std::vector<std::string>& patterns) {
    try {
        const std::int32_t id =
            AddBackupJob(config, check.Source, check.Target, check.Interval, mirror);
        JobSettings settings;
        settings.Keep.Days = check.KeepDays;
        if (std::error_code error = WriteJobSettings(config.GetCSVPath(), id, settings))
            check.Error = JobSettingsPath(config.GetCSVPath()) + ": " + error.message();
        // Written whole: the new job starts with the ticked patterns and nothing else.
        if (std::error_code error = ReplaceJobExcludes(config.GetCSVPath(), id, {patterns, false});
            error && check.Error.empty())
            check.Error = JobExcludesPath(config.GetCSVPath(), id) + ": " + error.message();
        // The job is there all the same: with the default settings, which keep versions.
        check.Added = true;
    } catch (const std::exception& error) {
        check.Error = error.what();
    }
}

} // namespace

NewJobCheck CheckNewJob(const NewJobInput& input) {
    NewJobCheck check;
    check.Source = FolderTextAsTyped(input.Source);
    check.Target = FolderTextAsTyped(input.Target);
    check.Error = CheckNewJobFolders(check.Source, check.Target);
    if (check.Error.empty() && !IsFullPath(check.Source))
        check.Error = SourceNotFullError;
    if (check.Error.empty() && !IsFullPath(check.Target))
        check.Error = TargetNotFullError;
    const std::optional<std::int32_t> interval = ReadIntervalText(input.Interval);
    if (check.Error.empty() && !interval)
        check.Error = IntervalError(input.Interval);
    check.Interval = interval.value_or(DefaultInterval);
    const std::optional<int> keepDays = ParseKeepDays(input.KeepDays);
    if (check.Error.empty() && !keepDays)
        check.Error = KeepDaysError;
    check.KeepDays = keepDays.value_or(0);
    return check;
}

NewJobCheck AddNewJob(TDmConfig& config, const NewJobInput& input,
                      const std::function<bool(std::string_view question)>& confirm) {
    NewJobCheck check = CheckNewJob(input);
    if (check.Error.empty()) {
        // Before any question: the add would refuse it after the answers anyway.
        auto unit = config.LockUnit();
        check.Error = CheckTargetOfOtherJobs(config.Jobs(), check.Target);
    }
    if (!check.Error.empty())
        return check;
    if (const std::string missing = MissingTargetParentWarning(check.Target);
        !missing.empty() && !confirm(MissingFolderQuestion(missing)))
        return check;
    const std::vector<std::string> patterns = TickedPatterns(input.Exclusions);
    const ExcludeRules rules = TickedRules(patterns);
    std::optional<FirstRunPreview> preview;
    {
        // The dry run counts in the run progress the backups share: it plans only while no
        // backup runs, and none can begin meanwhile (a run begins under the store's lock).
        auto unit = config.LockUnit();
        preview =
            PreviewFirstRun(check.Source, check.Target, input.Mirror,
                            !SyncProgress.BackupRunning && !AnyJobRunning(config.Jobs()), &rules);
    }
    if (preview) {
        const std::string question = FirstRunQuestion(*preview, check.Target);
        if (!question.empty() && !confirm(question))
            return check;
    }
    if (check.KeepDays > 0 || confirm(KeepNoVersionsQuestion))
        AddChecked(config, check, input.Mirror, patterns);
    return check;
}

} // namespace varnholt::ui_model
