// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_actions.h"

#include "jobstore/job_excludes.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "sync/folder_overlap.h"

#include <algorithm>
#include <limits>

namespace varnholt {

namespace {

bool IsBlank(char c) {
    // Every byte up to and including the space counts, so control characters do too. The cast
    // keeps bytes of 0x80 and above, such as UTF-8 letters, from counting as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}

// Whether the folder text names `container` or a folder below it, as the container's file
// system compares names. An empty container holds nothing, so empty texts reach the length
// checks.
bool InsideFolder(const std::string& text, const std::string& container) {
    return !container.empty() && RealFolderWithin(text, container);
}

// Why the folder text, with a blank at its start or end, cannot be kept as typed; "" when it
// can. `role` is "Source" or "Target".
std::string BlankEndError(std::string_view role, const std::string& folder) {
    const bool front = !folder.empty() && IsBlank(folder.front());
    const bool back = !folder.empty() && IsBlank(folder.back());
    // A folder that really has the name with the blank is kept as typed.
    if ((!front && !back) || platform::FolderExists(folder))
        return {};
    std::string error = std::string(role) + " path " +
                        (front && back ? "begins and ends"
                         : front       ? "begins"
                                       : "ends") +
                        " with a blank, and no folder has that name: \"" + folder + "\"";
    // The hint is added only when the trimmed text names an existing folder; otherwise the message
    // names just the typed text.
    if (const std::string trimmed = TrimFolderText(folder); platform::FolderExists(trimmed))
        error += "; without the blank it names the folder \"" + trimmed + "\"";
    return error;
}

} // namespace

std::string TrimFolderText(std::string_view text) {
    // Only the ends are stripped, and inner blanks stay. A text of nothing but blanks becomes "".
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string FolderTextAsTyped(std::string_view text) {
    // For example, "  " gives "", while " /a " stays " /a " with its blanks.
    return TrimFolderText(text).empty() ? std::string() : std::string(text);
}

std::string CheckNewJobFolders(const std::string& source, const std::string& target) {
    if (std::string error = BlankEndError("Source", source); !error.empty())
        return error;
    if (std::string error = BlankEndError("Target", target); !error.empty())
        return error;
    // The overlap tests come before the length tests, so a short source that holds the target is
    // reported as an overlap.
    const bool targetInside = InsideFolder(target, source);
    const bool sourceInside = InsideFolder(source, target);
    // Each lying inside the other means both texts name the same folder.
    if (targetInside && sourceInside)
        return SamePathError;
    if (targetInside)
        return std::string(TargetInsideSourceText);
    if (sourceInside)
        return std::string(SourceInsideTargetText);
    // Sizes are in bytes: "C:" (2) fails and "C:\" (3) passes. The target needs at least 6.
    if (source.size() < 3)
        return SourceTooShortError;
    if (target.size() < 6)
        return TargetTooShortError;
    return {};
}

std::string CheckTargetOfOtherJobs(const std::vector<JobRecord>& jobs, const std::string& target) {
    for (const JobRecord& record : jobs) {
        const Job job = JobOf(record);
        const std::string other = job.Target.value_or(std::string());
        // A job without a target, or an empty new target, is never counted as an overlap. The
        // first overlapping job in list order is the one named.
        if (other.empty() || target.empty())
            continue;
        const bool inside = RealFolderWithin(target, other);
        const bool holds = RealFolderWithin(other, target);
        if (!inside && !holds)
            continue;
        const std::string relation = inside && holds ? "is the target of"
                                     : inside        ? "lies inside the target of"
                                                     : "holds the target of";
        // A job without an ID is shown as #0.
        return "The target folder " + relation + " backup #" + std::to_string(job.ID.value_or(0)) +
               " (" + other + "); two backups in one folder would delete each other's files";
    }
    return {};
}

std::string MissingSourceWarning(const std::string& source) {
    if (platform::FolderExists(source))
        return {};
    return "the source folder " + source + " is not there now; the job fails until it is";
}

std::string MissingTargetParentWarning(const std::string& target) {
    const std::string parent = platform::ParentFolder(target);
    // No warning when the target itself exists, or when the folder that is to hold it does.
    if (platform::FolderExists(target) || platform::FolderExists(parent))
        return {};
    return "the folder " + parent + " that is to hold the target folder is not there now; the " +
           "job fails until it is (a run makes only the target folder itself)";
}

namespace {

// The interval as read, or nothing where the text is not a whole number of 32 bits.
std::optional<std::int32_t> ReadInterval(std::string_view text) {
    std::size_t i = 0;
    // Only spaces are skipped here, not tabs. Any character after the digits makes the whole text
    // fail.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int base = 10;
    // "$1F", "x1F" and "0x1F" all read as 31.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix fails: "", "-" and "0x" give nothing.
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
        if (digit < 0)
            return std::nullopt;
        // Accumulates in 64 bits. The cap below keeps the value at or under 2^31 before each
        // multiply, so it cannot overflow.
        value = value * base + digit;
        // The cap is INT32_MAX + 1, so that "-2147483648" gets through the loop and becomes
        // INT32_MIN. "2147483648" is refused by the test after the sign.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::int32_t ParseIntervalText(std::string_view text) {
    // The text is not trimmed, so a trailing blank gives 7. For example, " 14" gives 14, but "14 "
    // and "weekly" give 7.
    return ReadInterval(text).value_or(DefaultInterval);
}

std::optional<std::int32_t> ReadIntervalText(std::string_view text) {
    // Trimmed first, so " 14 \t" gives 14; "" and "weekly" give nothing.
    return ReadInterval(TrimFolderText(text));
}

std::int32_t AddBackupJob(TDmConfig& config, const std::string& source, const std::string& target,
                          std::int32_t interval, bool mirror) {
    // The take-in, the overlap check, the new ID, the append and the save all happen in one unit.
    // No other change to the store can come between them.
    auto unit = config.LockUnit();
    JobCursor& jobs = config.KbmBackups;
    // Jobs that another process added meanwhile have their IDs: the new one must not take one.
    config.TakeInChangesOnDisk();
    if (std::string refusal = CheckTargetOfOtherJobs(config.Jobs(), target); !refusal.empty())
        throw JobStoreError(refusal);
    // The ID is chosen only after the take-in, from the jobs on disk as well.
    std::int32_t id = config.NewJobID();
    {
        ChangeScope append(jobs, ChangeScope::Begin::Append);
        jobs.Field(JobField::ID).SetAsInteger(id);
        jobs.Field(JobField::Status).SetAsString(StatusIdle);
        // Both folders get a final separator.
        jobs.Field(JobField::Source).SetAsString(platform::AddSeparator(source));
        jobs.Field(JobField::Target).SetAsString(platform::AddSeparator(target));
        jobs.Field(JobField::Interval).SetAsInteger(interval);
        jobs.Field(JobField::Mode).SetAsString(mirror ? ModeMirror : ModeCopy);
        jobs.Post();
    }
    config.SaveBackups();
    // Leaves KbmBackups on the new job after the save.
    jobs.Locate(DefOf(JobField::ID).Name, id);
    return id;
}

bool ForceBackup(TDmConfig& config) {
    auto unit = config.LockUnit();
    JobCursor& jobs = config.KbmBackups;
    // An edit on an empty table would begin a blank record, so the function returns first.
    if (jobs.RecordCount() == 0)
        return false;
    {
        // No Status marks a forced job; without a last update it is due at once.
        ChangeScope edit(jobs, ChangeScope::Begin::Edit);
        // Acts on whichever job KbmBackups' cursor is on.
        jobs.Field(JobField::Status).Clear();
        jobs.Field(JobField::LastUpdate).Clear();
        jobs.Post();
    }
    config.SaveBackups();
    return true;
}

bool RemoveBackup(TDmConfig& config) {
    auto unit = config.LockUnit();
    JobCursor& jobs = config.KbmBackups;
    if (jobs.RecordCount() == 0)
        return false;
    // The ID is read before Delete, because after it the cursor stands on another record or on
    // none.
    const std::int32_t id = jobs.Field(JobField::ID).AsInteger();
    jobs.Delete();
    config.SaveBackups();
    // After the save, so that a job whose removal failed keeps them; its approval goes too.
    ForgetJobSettings(config.GetCSVPath(), id);
    // The errors of these calls are not checked, so files that are already missing do not stop the
    // removal.
    ClearHold(config.GetCSVPath(), id);
    TakeApproval(config.GetCSVPath(), id);
    ForgetLastOutcome(config.GetCSVPath(), id);
    ForgetJobExcludes(config.GetCSVPath(), id);
    ForgetRunHistory(config.GetCSVPath(), id);
    return true;
}

bool FindJobLeftRunning(TDmConfig& config) {
    // Locate is given the Status field's name and "R".
    return config.KbmBackupsL.Locate(DefOf(JobField::Status).Name, std::string(StatusRunning));
}

std::optional<JobRun> BeginDueJob(TDmConfig& config, double now) {
    // The due test and the start step are one unit: a job removed in between would leave the
    // cursor on another job, or on none, where the edit would begin a blank one.
    auto unit = config.LockUnit();
    JobCursor& jobs = config.KbmBackupsL;
    // A job that is not due is left unchanged, with nothing saved.
    if (jobs.RecordCount() == 0 || !IsJobDue(JobOf(jobs.Current()), now))
        return std::nullopt;
    ControlsHold hold(config.KbmBackups);
    {
        ChangeScope edit(jobs, ChangeScope::Begin::Edit);
        jobs.Field(JobField::Status).SetAsString(StatusRunning);
        // A job without a Mode is run as a mirror, and the default is written into the record
        // before the run reads it.
        if (jobs.Field(JobField::Mode).AsString().empty())
            jobs.Field(JobField::Mode).SetAsString(ModeMirror);
        jobs.Post();
    }
    // The ID is taken before the save, because the cursor is found again by it afterwards.
    std::int32_t id = jobs.Field(JobField::ID).AsInteger();
    config.SaveBackups();
    // The save may have taken in jobs that another process removed or added meanwhile.
    if (!jobs.Locate(DefOf(JobField::ID).Name, id))
        return std::nullopt;
    Job job = JobOf(jobs.Current());
    return JobRun{job.ID.value_or(0), job.Mode.value_or(std::string()),
                  job.Source.value_or(std::string()), job.Target.value_or(std::string())};
}

bool RecordJobOutcome(TDmConfig& config, std::int32_t id, bool ok, const std::string& log,
                      double now) {
    // Found again by its ID inside the unit, so that a removal in between cannot make the
    // write-back land on another job.
    auto unit = config.LockUnit();
    JobCursor& jobs = config.KbmBackupsL;
    if (!jobs.Locate(DefOf(JobField::ID).Name, id))
        return false;
    ControlsHold hold(config.KbmBackups);
    {
        ChangeScope edit(jobs, ChangeScope::Begin::Edit);
        // LastUpdate moves only on success, so a failed job stays due by its old date. Status goes
        // back to idle either way.
        if (ok)
            jobs.Field(JobField::LastUpdate).SetAsDateTime(now);
        jobs.Field(JobField::Status).SetAsString(StatusIdle);
        jobs.Field(JobField::Log).SetAsString(log);
        jobs.Post();
    }
    config.SaveBackups();
    return true;
}

namespace {

bool JobIsThere(TDmConfig& config, std::int32_t id) {
    // Reads the jobs through config.Jobs() each time. A job without an ID never matches, because
    // the comparison is against an empty optional.
    const std::vector<JobRecord> jobs = config.Jobs();
    return std::any_of(jobs.begin(), jobs.end(),
                       [id](const JobRecord& job) { return JobOf(job).ID == id; });
}

} // namespace

bool KeepLastOutcome(TDmConfig& config, std::int32_t id, const LastOutcome& outcome) {
    auto unit = config.LockUnit();
    // The outcome is written only when the job is there. The result is true only when that write
    // returned no error.
    return JobIsThere(config, id) && !WriteLastOutcome(config.GetCSVPath(), id, outcome);
}

bool KeepRunRecord(TDmConfig& config, std::int32_t id, const RunRecord& run) {
    auto unit = config.LockUnit();
    if (!JobIsThere(config, id))
        return false;
    // Both writes are tried even when the first one fails, and the result is true only when
    // neither failed.
    const std::error_code outcome = WriteLastOutcome(config.GetCSVPath(), id, run.Outcome);
    const std::error_code history = AddToRunHistory(config.GetCSVPath(), id, run);
    return !outcome && !history;
}

} // namespace varnholt
