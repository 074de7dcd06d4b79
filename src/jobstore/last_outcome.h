// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What each job's last run came to, in the folder "outcomes" beside the job file: "<ID>.outcome"
// holds when the run ended, its result, its counters, the first reason of a failure and when
// the last run that went through ended. Written by the backup thread when a run ends, whichever
// program runs it (the daemon or the desktop program), and read at start, so that a failed job
// still shows as failed after a restart. One small file a job, as the holds are kept, so that
// two processes never write over each other's jobs.
//
//     ended=2026-12-13 18:46:02
//     result=failed                  ok, failed, held or stopped
//     checked=22000
//     copied=12
//     copied_bytes=3250585
//     deleted=0
//     reason=cannot read /a/x: Permission denied
//     last_ok=2026-12-12 18:46:02    absent when no run went through yet
//
// The reason keeps a backslash, a CR and an LF as "\\", "\r" and "\n", so that it stays one line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace varnholt {

// The reason of a failed run that left no line at all: the walk did not begin.
inline constexpr const char* NoReasonText = "source or target folder not reachable";

enum class RunResult { Ok, Failed, Held, Stopped };

struct LastOutcome {
    double Ended = 0; // the local date-time the run ended
    RunResult Result = RunResult::Ok;
    std::int64_t FilesChecked = 0;
    std::int64_t FilesCopied = 0;
    std::int64_t BytesCopied = 0;
    std::int64_t FilesDeleted = 0;
    std::string Reason;                // the first reason line of a failure
    std::optional<double> LastSuccess; // when the last run that went through ended
    bool operator==(const LastOutcome&) const = default;
};

// The folder beside the job file at jobFilePath.
std::string OutcomesFolder(const std::string& jobFilePath);

// The job's last outcome; nothing when none is kept or the file cannot be read as one.
std::optional<LastOutcome> ReadLastOutcome(const std::string& jobFilePath, std::int32_t id);
// Keeps the outcome in place of the job's last one, written whole or not at all.
std::error_code WriteLastOutcome(const std::string& jobFilePath, std::int32_t id,
                                 const LastOutcome& outcome);
// The job's outcome goes (the job was removed); no outcome kept is no failure.
std::error_code ForgetLastOutcome(const std::string& jobFilePath, std::int32_t id);

// "ok", "failed", "held" or "stopped", as the files of ours write a result.
std::string_view RunResultName(RunResult result);

// The outcome's lines as the outcome file holds them, each "name=value" and a line end.
std::string OutcomeText(const LastOutcome& outcome);
// Takes one "name=value" line of OutcomeText into the outcome; false when it cannot be used.
// Names it does not know are passed over, so that a later version may add some; `ended` and
// `result` are set once their lines were read.
bool ReadOutcomeLine(std::string_view line, LastOutcome& outcome, bool& ended, bool& result);

// A local date-time as the files of ours write it ("2026-12-13 18:46:02"), the same whatever
// the user's regional settings, so that a change of them never makes a file unreadable; and
// read back, nothing for a text that is no such time.
std::string StoredTimeText(double value);
std::optional<double> ReadStoredTime(const std::string& text);

// The outcome of a run that ended at `ended`, the job's earlier one carried over where the run
// did not replace it: a run that did not go through keeps the time of the last one that did.
LastOutcome NextOutcome(const std::optional<LastOutcome>& earlier, double ended, RunResult result);

} // namespace varnholt
