// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/window_texts.h"

#include "jobstore/date_time_text.h"

#include <cstdio>
#include <iterator>

namespace varnholt::ui_model {

std::string IntervalError(std::string_view typed) {
    return "Backup interval must be a whole number of days, not \"" + std::string(typed) + "\"";
}

// Only an ASCII a to z first letter is capitalised. A digit or any other byte stays as it is. A
// period and the question are appended whatever the warning ends with. For example, "target folder
// is missing" becomes "Target folder is missing.", then a blank line and "Add the backup anyway?".
std::string MissingFolderQuestion(std::string_view warning) {
    std::string sentence(warning);
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
    return sentence + ".\n\nAdd the backup anyway?";
}

// Of(*failed) is dereferenced without a check, so LastFailure must only name an id that Of has an
// outcome for.
std::string LastFailureText(const JobOutcomes& outcomes) {
    std::optional<std::int32_t> failed = outcomes.LastFailure();
    if (!failed)
        return {};
    return FailureText(*failed, *outcomes.Of(*failed));
}

// Parts are joined with "\r\n": the thread status, then PausedText while paused, then the last
// failure when there is one. Paused with no failure gives two lines. TrayToolTipText joins the
// same kind of parts with "\n" instead.
std::string StatusText(std::string_view threadStatus, bool paused, const JobOutcomes& outcomes) {
    std::string status(threadStatus);
    if (paused)
        status += "\r\n" + std::string(PausedText);
    if (std::string failure = LastFailureText(outcomes); !failure.empty())
        status += "\r\n" + failure;
    return status;
}

std::string FolderCountsText(const ProgressCounters& counters) {
    return "folders: " + std::to_string(counters.FolderCount) +
           "; files: " + std::to_string(counters.FileCount);
}

std::string ReadableSize(std::int64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1023.96 KiB would read "1024.0 KiB": the next unit takes over where the rounding would.
    while (unit + 1 < std::size(units) && value >= 1023.95) {
        value /= 1024;
        ++unit;
    }
    // 32 bytes hold the widest result. The int64 maximum is 2^63 bytes, which is 2^23 TiB, so the
    // text is "8388608.0 TiB".
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string CopiedText(const ProgressCounters& counters) {
    return "copied files: " + std::to_string(counters.CopiedFiles) + "; " +
           ReadableSize(counters.CopiedBytes);
}

// Only hour and minute are written, with no date. % 100 limits each field so that "HH:MM" and its
// terminator fit the eight-byte clock buffer.
std::string FailureText(std::int32_t id, const JobOutcome& outcome) {
    platform::CalendarTime time = platform::DecodeDateTime(outcome.When);
    char clock[8];
    std::snprintf(clock, sizeof clock, "%02d:%02d", time.Hour % 100, time.Minute % 100);
    return "Backup #" + std::to_string(id) + " failed at " + clock + ": " + outcome.Reason;
}

// This gives the full date and time in the job file's formats, unlike FailureText, which gives the
// clock only.
std::string FailureToolTip(const JobOutcome& outcome, const platform::DateTimeFormats& formats) {
    return "Last run failed at " + FormatDateTime(outcome.When, formats) + ": " + outcome.Reason;
}

// A Failed run with an empty Reason reads "failed: " followed by NoReason. "file checked" is
// singular only for exactly 1; the copied and deleted counts take no plural form. For example:
// DATE TIME, then " — 1 file checked, 0 copied (0 B), 0 deleted, OK".
std::string RunSummaryText(const LastOutcome& outcome, const platform::DateTimeFormats& formats) {
    std::string result;
    switch (outcome.Result) {
    case RunResult::Ok:
        result = "OK";
        break;
    case RunResult::Failed:
        result = "failed: " + (outcome.Reason.empty() ? std::string(NoReason) : outcome.Reason);
        break;
    case RunResult::Held:
        result = "held";
        break;
    case RunResult::Stopped:
        result = "stopped";
        break;
    }
    return FormatDateTime(outcome.Ended, formats) + " \u2014 " +
           GroupedNumber(outcome.FilesChecked) +
           (outcome.FilesChecked == 1 ? " file checked, " : " files checked, ") +
           GroupedNumber(outcome.FilesCopied) + " copied (" + ReadableSize(outcome.BytesCopied) +
           "), " + GroupedNumber(outcome.FilesDeleted) + " deleted, " + result;
}

std::string WaitingToRunText(double lastSuccess, const platform::DateTimeFormats& formats) {
    return "waiting to run, last " + FormatDateTime(lastSuccess, formats);
}

std::string HoldToolTip(std::string_view holdText) {
    return "Held, nothing was changed:\n" + std::string(holdText) +
           "\n\"Run anyway\" in the job's menu lets the run go.";
}

// Only 1 takes the singular, so 0 reads "0 backups held".
std::string HeldCountText(int held) {
    return std::to_string(held) + (held == 1 ? " backup held" : " backups held");
}

// GroupedNumber writes the count, and only exactly 1 file takes the singular.
std::string RunningText(std::string_view status, std::int64_t files) {
    return std::string(status) + " \u2014 " + GroupedNumber(files) +
           (files == 1 ? " file" : " files");
}

// The held line is added only for a positive heldJobs, so 0 or a negative count adds nothing.
std::string TrayToolTipText(std::string_view state, bool paused, int heldJobs) {
    std::string tip(state);
    if (paused)
        tip += "\n" + std::string(PausedText);
    if (heldJobs > 0)
        tip += "\n" + HeldCountText(heldJobs);
    return tip;
}

std::string CannotOpenFolderText(std::string_view folder) {
    return "No file manager could open the folder " + std::string(folder) + ".";
}

std::string NoVersionsYetText(std::string_view target) {
    return "No versions are kept in " + std::string(target) +
           " yet: the first run that replaces or deletes a file there begins them.";
}

// The reason is passed on as it is, even when empty. Unlike RunSummaryText, no NoReason is put in
// its place.
Notice RunFailedNotice(std::int32_t id, const JobOutcome& outcome) {
    return {"Backup #" + std::to_string(id) + " failed", outcome.Reason};
}

Notice PassFailedNotice(std::string_view message) {
    return {"Backup error", std::string(message)};
}

Notice HeldNotice(std::int32_t id, std::string_view holdText) {
    return {"Backup #" + std::to_string(id) + " held", std::string(holdText)};
}

std::string RestoreCaption(std::int32_t id) {
    return "Restore backup #" + std::to_string(id);
}

// localTime is used exactly as given, with no formatting here.
std::string RunChoiceText(std::string_view localTime, std::int64_t replaced, std::int64_t deleted,
                          std::int64_t added) {
    return std::string(localTime) + " \u2014 " + GroupedNumber(replaced) + " replaced, " +
           GroupedNumber(deleted) + " deleted, " + GroupedNumber(added) + " added";
}

// A blank line separates the count from the failures. Only the first ten failures are listed. With
// 13 failures the text shows ten lines, then "… and 3 more". With none, the text ends at the
// sentence's period.
std::string RestoredText(std::int64_t files, std::string_view destination,
                         const std::vector<std::string>& failures) {
    std::string text = GroupedNumber(files) + (files == 1 ? " file" : " files") +
                       " restored into " + std::string(destination) + ".";
    // A box shows a few; the run log of a copy keeps each one's own reason.
    constexpr std::size_t shown = 10;
    if (!failures.empty())
        text += "\n";
    for (std::size_t i = 0; i < failures.size() && i < shown; ++i)
        text += "\n" + failures[i];
    if (failures.size() > shown)
        text += "\n\u2026 and " +
                GroupedNumber(static_cast<std::int64_t>(failures.size() - shown)) + " more";
    return text;
}

std::string ReleaseText(std::string_view version) {
    return "Release " + std::string(version);
}

// The header declares this extern. Its single definition lives here.
const std::string_view UsageText =
    "Usage: varnholt [--autostart]\n"
    "\n"
    "Keeps backup copies of folders in other folders (a NAS share or any folder\n"
    "this machine can reach). The desktop program lives in the notification area;\n"
    "its window lists the backup jobs with the selected job's last log, and runs\n"
    "the due jobs at every check, every 15 minutes. Mirror mode makes the target\n"
    "follow the source, deletions included; copy mode never deletes.\n"
    "\n"
    "At every start it makes sure it starts with the user's logon: it writes\n"
    "Varnholt.desktop in $XDG_CONFIG_HOME/autostart (~/.config when that is unset),\n"
    "which starts this program with /autostart. Unchecking \"Start with my logon\"\n"
    "in the tray menu removes that entry and keeps it away (logon.ini beside the\n"
    "job list). One instance runs per user: a later start brings the running\n"
    "window to the front and ends. SIGTERM and SIGINT stop the running copy at its\n"
    "next check and save the job list.\n"
    "\n"
    "Options:\n"
    "  /autostart, --autostart\n"
    "        Start hidden, with only the icon in the notification area (the logon\n"
    "        start).\n"
    "  -h, --help  show this text\n"
    "\n"
    "The job list is kept in zan/Varnholt/backups.csv in the user's application-data\n"
    "folder: $XDG_CONFIG_HOME, or ~/.config when that is unset; %APPDATA% on Windows.\n"
    "varnholt-cli runs the same jobs without a display.\n";

} // namespace varnholt::ui_model
