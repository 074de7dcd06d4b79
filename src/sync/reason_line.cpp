#include "sync/reason_line.h"

#include "platform/path_text.h"
#include "sync/sync_progress.h"

#include <exception>
#include <new>

namespace varnholt {

using platform::PathToText;

std::string ReasonText(std::error_code error) {
    std::string text = error.message();
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void LogCannot(std::string_view what, const PathString& path, std::string_view why) {
    std::string line = "cannot ";
    line += what;
    line += ' ';
    line += PathToText(path);
    line += ": ";
    line += why;
    AddLogLine(line);
}

void LogReason(std::string_view what, const PathString& path, std::error_code error) {
    if (platform::KindOf(error) == platform::FailureKind::NoSpace)
        AddLogLine("no space left on the target: " + PathToText(path));
    else
        LogCannot(what, path, ReasonText(error));
}

void LogThrown(std::string_view what, const PathString& path) {
    std::string reason = "unknown error";
    try {
        throw;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& error) {
        reason = error.what();
    } catch (...) {
    }
    LogCannot(what, path, reason);
}

} // namespace varnholt
