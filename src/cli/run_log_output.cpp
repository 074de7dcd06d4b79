// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_log_output.h"

#include "cli/json_line.h"
#include "sync/run_log.h"

#include <ostream>

namespace varnholt::cli {
namespace {

// What the run did or found, as against why it failed.
bool TellsWhatWasDone(RunLogLineKind kind) {
    // Step lines and every other kind count as part of what failed and go to Err.
    return kind == RunLogLineKind::Deleted || kind == RunLogLineKind::Note;
}

const char* KindName(RunLogLineKind kind) {
    switch (kind) {
    case RunLogLineKind::Step:
        return "folder";
    case RunLogLineKind::Deleted:
        return "deleted";
    case RunLogLineKind::Note:
        return "note";
    default:
        // Any kind not named above is called "reason".
        return "reason";
    }
}

} // namespace

std::string RunLogJson(std::string_view log) {
    std::string json;
    for (std::string_view text : SplitRunLog(log)) {
        const RunLogLine line = ParseRunLogLine(text);
        JsonLine object;
        object.Add("event", "log").Add("kind", KindName(line.Kind));
        // A folder step carries two folders, so it gets source and target members in place of
        // text.
        if (line.Kind == RunLogLineKind::Step)
            object.Add("source", line.SourceFolder).Add("target", line.TargetFolder);
        else
            object.Add("text", line.Text);
        json += object.Text();
    }
    return json;
}

void PrintRunLog(Streams streams, std::string_view log, bool deletionsShown) {
    std::string done;
    std::string failed;
    for (std::string_view text : SplitRunLog(log)) {
        const RunLogLineKind kind = ParseRunLogLine(text).Kind;
        // Steps fall on this side too, so ReadableLog on Err can pair the failure reasons with
        // their folders.
        if (!TellsWhatWasDone(kind))
            failed.append(text).append("\n");
        else if (!(deletionsShown && kind == RunLogLineKind::Deleted))
            done.append(text).append("\n");
    }
    // With --json the objects go to Out while the failures still reach Err as readable text. Under
    // --quiet `done` is built but not printed.
    if (streams.Json)
        streams.Out << RunLogJson(deletionsShown ? WithoutDeletions(log) : std::string(log));
    else if (!streams.Quiet)
        streams.Out << ReadableLog(done, "\n");
    // Out is flushed before anything goes to Err, so on a shared terminal the run's own lines come
    // first.
    streams.Out << std::flush;
    streams.Err << ReadableLog(failed, "\n") << std::flush;
}

} // namespace varnholt::cli
