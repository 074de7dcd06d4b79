// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/last_outcome.h"

#include "jobstore/run_settings.h"
#include "platform/file_system.h"
#include "platform/local_time.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "util/line_escape.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace varnholt {
namespace {

// The order follows RunResult's enumerators, because RunResultName and ReadOutcomeLine both index
// by the enumerator's value.
constexpr std::array<std::string_view, 4> ResultNames = {"ok", "failed", "held", "stopped"};

std::string OutcomeFile(const std::string& jobFilePath, std::int32_t id) {
    // The ID is written in decimal: job 7 keeps its outcome in "7.outcome".
    return platform::JoinPath(OutcomesFolder(jobFilePath), std::to_string(id) + ".outcome");
}

} // namespace

std::string StoredTimeText(double value) {
    const platform::CalendarTime time = platform::DecodeDateTime(value);
    char text[32];
    // Fixed, zero-padded fields, the same whatever the user's regional formats.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month,
                  time.Day, time.Hour, time.Minute, time.Second);
    return text;
}

std::optional<double> ReadStoredTime(const std::string& text) {
    platform::CalendarTime time;
    char rest = 0;
    // Exactly six fields must be filled. The trailing %c catches any character after the seconds,
    // which makes the count 7 and rejects the text. A time that EncodeDateTime refuses also gives
    // nothing.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &time.Year, &time.Month, &time.Day,
                    &time.Hour, &time.Minute, &time.Second, &rest) != 6)
        return std::nullopt;
    double value = 0;
    if (!platform::EncodeDateTime(time, value))
        return std::nullopt;
    return value;
}

namespace {

std::optional<std::int64_t> ReadCount(std::string_view text) {
    std::int64_t number = 0;
    // A negative count makes the line unusable.
    if (!ReadStoredNumber(text, number) || number < 0)
        return std::nullopt;
    return number;
}

} // namespace

bool ReadOutcomeLine(std::string_view line, LastOutcome& outcome, bool& ended, bool& result) {
    const std::size_t equals = line.find('=');
    // A line without '=' is accepted only when it is empty, such as a blank line.
    if (equals == std::string_view::npos)
        return line.empty();
    const std::string_view name = line.substr(0, equals);
    const std::string value(line.substr(equals + 1));
    if (name == "ended" || name == "last_ok") {
        std::optional<double> time = ReadStoredTime(value);
        if (!time)
            return false;
        (name == "ended" ? outcome.Ended : outcome.LastSuccess.emplace()) = *time;
        ended = ended || name == "ended";
        return true;
    }
    if (name == "result") {
        // An unknown result name returns the flag as it stands, which is true only if an earlier
        // result line matched.
        for (std::size_t i = 0; i < ResultNames.size(); ++i)
            if (value == ResultNames[i]) {
                outcome.Result = static_cast<RunResult>(i);
                result = true;
            }
        return result;
    }
    if (name == "reason") {
        outcome.Reason = UnescapeLine(value);
        return true;
    }
    const std::pair<std::string_view, std::int64_t LastOutcome::*> counts[] = {
        {"checked", &LastOutcome::FilesChecked},
        {"copied", &LastOutcome::FilesCopied},
        {"copied_bytes", &LastOutcome::BytesCopied},
        {"deleted", &LastOutcome::FilesDeleted},
    };
    // A name in none of these lines passes the loop and is accepted unread.
    for (const auto& [countName, member] : counts) {
        if (name != countName)
            continue;
        std::optional<std::int64_t> count = ReadCount(value);
        if (!count)
            return false;
        outcome.*member = *count;
    }
    return true;
}

std::string OutcomesFolder(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "outcomes");
}

std::optional<LastOutcome> ReadLastOutcome(const std::string& jobFilePath, std::int32_t id) {
    std::string text;
    // Any nonzero result from the read, such as a missing file, gives no outcome.
    if (platform::ReadWholeFile(OutcomeFile(jobFilePath, id), text))
        return std::nullopt;
    LastOutcome outcome;
    bool ended = false;
    bool result = false;
    bool readable = true;
    ForEachLine(text, [&](std::string_view line) {
        // Each line's verdict is kept in readable and returned to ForEachLine.
        return readable = ReadOutcomeLine(line, outcome, ended, result);
    });
    if (!readable)
        return std::nullopt;
    // Without its time and its result an outcome says nothing.
    if (!ended || !result)
        return std::nullopt;
    return outcome;
}

std::string OutcomeText(const LastOutcome& outcome) {
    std::string text = "ended=" + StoredTimeText(outcome.Ended) + "\n";
    text += "result=" + std::string(RunResultName(outcome.Result)) + "\n";
    text += "checked=" + std::to_string(outcome.FilesChecked) + "\n";
    text += "copied=" + std::to_string(outcome.FilesCopied) + "\n";
    text += "copied_bytes=" + std::to_string(outcome.BytesCopied) + "\n";
    text += "deleted=" + std::to_string(outcome.FilesDeleted) + "\n";
    // The reason is written only when it is non-empty, and last_ok only when it is set.
    // ReadOutcomeLine takes the lines in any order, so they read back to the same outcome.
    if (!outcome.Reason.empty())
        text += "reason=" + EscapeLine(outcome.Reason) + "\n";
    if (outcome.LastSuccess)
        text += "last_ok=" + StoredTimeText(*outcome.LastSuccess) + "\n";
    return text;
}

std::string_view RunResultName(RunResult result) {
    return ResultNames[static_cast<std::size_t>(result)];
}

std::error_code WriteLastOutcome(const std::string& jobFilePath, std::int32_t id,
                                 const LastOutcome& outcome) {
    // The folder is created first, so the first outcome of a job file can be written.
    if (std::error_code error = platform::CreateFolderPath(OutcomesFolder(jobFilePath)))
        return error;
    return platform::ReplaceFileContent(OutcomeFile(jobFilePath, id), OutcomeText(outcome));
}

std::error_code ForgetLastOutcome(const std::string& jobFilePath, std::int32_t id) {
    std::error_code error = platform::DeleteFile(OutcomeFile(jobFilePath, id));
    // A file that is already gone counts as forgotten.
    if (error && platform::KindOf(error) == platform::FailureKind::NotFound)
        return {};
    return error;
}

LastOutcome NextOutcome(const std::optional<LastOutcome>& earlier, double ended, RunResult result) {
    LastOutcome outcome;
    outcome.Ended = ended;
    outcome.Result = result;
    // The counters and reason start empty. A successful run sets LastSuccess to its own end;
    // otherwise the earlier one is carried over. For example, an earlier LastSuccess T1 with a
    // failed run at T2 keeps T1, and with no earlier outcome there is none.
    if (result == RunResult::Ok)
        outcome.LastSuccess = ended;
    else if (earlier)
        outcome.LastSuccess = earlier->LastSuccess;
    return outcome;
}

} // namespace varnholt
