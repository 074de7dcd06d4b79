/*
 * Builds the run log's failure lines, each in the form "cannot <what> <path>: <why>". The reason
 * comes from an error_code, from the exception being handled, or, for a full disk, from a fixed
 * line. Each writer without a sink sends to SharedRunLog().
 */
#include "sync/reason_line.h"

#include "platform/path_text.h"

#include <exception>
#include <new>

namespace varnholt {

using platform::PathToText;

std::string ReasonText(std::error_code error) {
    std::string text = error.message();
    // System messages often end in a newline or a period. Trimming them keeps the reason at the
    // clean end of the log line.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void LogCannot(LineSink& Log, std::string_view what, const PathString& path, std::string_view why) {
    std::string line = "cannot ";
    line += what;
    line += ' ';
    line += PathToText(path);
    line += ": ";
    line += why;
    Log.Add(line);
}

void LogCannot(std::string_view what, const PathString& path, std::string_view why) {
    LogCannot(SharedRunLog(), what, path, why);
}

void LogReason(LineSink& Log, std::string_view what, const PathString& path,
               std::error_code error) {
    // A full target is reported in its own line whatever the step, without the step name or system
    // message.
    if (platform::KindOf(error) == platform::FailureKind::NoSpace)
        Log.Add("no space left on the target: " + PathToText(path));
    else
        LogCannot(Log, what, path, ReasonText(error));
}

void LogReason(std::string_view what, const PathString& path, std::error_code error) {
    LogReason(SharedRunLog(), what, path, error);
}

void LogThrown(LineSink& Log, std::string_view what, const PathString& path) {
    std::string reason = "unknown error";
    try {
        // Rethrows the exception being handled, so this must be called from inside a catch block;
        // an exception of an unknown type keeps "unknown error".
        throw;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    LogCannot(Log, what, path, reason);
}

void LogThrown(std::string_view what, const PathString& path) {
    LogThrown(SharedRunLog(), what, path);
}

void LogFailedStep(LineSink& Log, int comparison, const PathString& SourceFolder,
                   const PathString& TargetFolder) {
    // The step number and both folders are joined by " ||| " on one line.
    Log.Add(std::to_string(comparison) + " ||| " + PathToText(SourceFolder) + " ||| " +
            PathToText(TargetFolder));
}

} // namespace varnholt
