// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/run_history.h"

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "util/line_escape.h"

#include <string_view>

namespace varnholt {
namespace {

constexpr std::string_view RecordStart = "run";

// Job 7 keeps its runs in "7.runs" in the outcomes folder.
std::string HistoryFile(const std::string& jobFilePath, std::int32_t id) {
    return platform::JoinPath(OutcomesFolder(jobFilePath), std::to_string(id) + ".runs");
}

// The log's first lines that fit the bound, and a line that says how much did not.
std::string BoundedLog(const std::string& log) {
    // A log of 40000 bytes with its last line end at or before byte 32767 at index 32000: end
    // becomes 32001, so 32001 bytes are kept and the line says 7999 more bytes are not kept.
    if (log.size() <= RunHistoryLogBytes)
        return log;
    // The search starts at the bound's last byte, so the kept line end lies inside the bound; a
    // log with no line end there is cut at the bound exactly.
    std::size_t end = log.rfind('\n', RunHistoryLogBytes - 1);
    end = end == std::string::npos ? RunHistoryLogBytes : end + 1;
    return log.substr(0, end) + "... " + std::to_string(log.size() - end) +
           " more bytes of this log are not kept\n";
}

// The log is escaped onto one line, so a "run" line inside a log cannot start a record when the
// file is read back.
std::string RecordText(const RunRecord& run) {
    return std::string(RecordStart) + "\nstarted=" + StoredTimeText(run.Started) + "\n" +
           OutcomeText(run.Outcome) + "log=" + EscapeLine(BoundedLog(run.Log)) + "\n";
}

// One record being read: usable once its start, end and result were read.
struct RecordReader {
    RunRecord Run;
    // Falls on any line that is neither started=, log= nor an outcome line ReadOutcomeLine
    // accepts; Ended and Result are set by ReadOutcomeLine.
    bool Readable = true;
    bool Started = false;
    bool Ended = false;
    bool Result = false;

    void Take(std::string_view line) {
        if (line.starts_with("started=")) {
            // Eight is the length of "started=".
            std::optional<double> time = ReadStoredTime(std::string(line.substr(8)));
            Started = time.has_value();
            Run.Started = time.value_or(0);
        } else if (line.starts_with("log=")) {
            Run.Log = UnescapeLine(line.substr(4));
        } else if (!ReadOutcomeLine(line, Run.Outcome, Ended, Result)) {
            Readable = false;
        }
    }
    bool Usable() const { return Readable && Started && Ended && Result; }
};

} // namespace

std::vector<RunRecord> ReadRunHistory(const std::string& jobFilePath, std::int32_t id) {
    std::string text;
    std::vector<RunRecord> runs;
    // Any read failure, not only a missing file, gives no runs.
    if (platform::ReadWholeFile(HistoryFile(jobFilePath, id), text))
        return runs;
    std::optional<RecordReader> record;
    // Only usable records count toward RunHistoryDepth, so one that cannot be read does not push a
    // good one out.
    auto keep = [&] {
        if (record && record->Usable() && runs.size() < RunHistoryDepth)
            runs.push_back(record->Run);
    };
    ForEachLine(text, [&](std::string_view line) {
        // Lines before the first "run" line are passed over, as no record is open.
        if (line == RecordStart) {
            keep();
            record.emplace();
        } else if (record) {
            record->Take(line);
        }
        return true;
    });
    // The last record has no "run" line after it, so it is kept here.
    keep();
    return runs;
}

std::error_code AddToRunHistory(const std::string& jobFilePath, std::int32_t id,
                                const RunRecord& run) {
    std::string text = RecordText(run);
    // A history that cannot be read counts as no earlier runs, so the file is written with the new
    // run alone.
    const std::vector<RunRecord> earlier = ReadRunHistory(jobFilePath, id);
    // At most RunHistoryDepth - 1 earlier runs follow the new one: with 10 earlier, i runs 0 to 8
    // and the file holds 10 runs.
    for (std::size_t i = 0; i + 1 < RunHistoryDepth && i < earlier.size(); ++i)
        text += RecordText(earlier[i]);
    if (std::error_code error = platform::CreateFolderPath(OutcomesFolder(jobFilePath)))
        return error;
    return platform::ReplaceFileContent(HistoryFile(jobFilePath, id), text);
}

std::error_code ForgetRunHistory(const std::string& jobFilePath, std::int32_t id) {
    std::error_code error = platform::DeleteFile(HistoryFile(jobFilePath, id));
    // A file that is not there counts as forgotten.
    if (error && platform::KindOf(error) == platform::FailureKind::NotFound)
        return {};
    return error;
}

} // namespace varnholt
