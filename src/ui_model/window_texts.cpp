#include "ui_model/window_texts.h"

namespace varnholt::ui_model {
namespace {

// The text that names the last failure, empty when there is none.
std::string LastFailureText(const JobOutcomes& outcomes) {
    std::optional<std::int32_t> failed = outcomes.LastFailure();
    if (!failed)
        return {};
    return FailureText(*failed, *outcomes.Of(*failed));
}

} // namespace

std::string StatusText(std::string_view threadStatus, bool paused, const JobOutcomes& outcomes) {
    std::string status(threadStatus);
    if (paused)
        status += PausedLine;
    if (std::string failure = LastFailureText(outcomes); !failure.empty())
        status += "\r\n" + failure;
    return status;
}

std::string FolderCountsText(const ProgressCounters& counters) {
    return "folders: " + std::to_string(counters.FolderCount) +
           "; files: " + std::to_string(counters.FileCount);
}

std::string CopiedText(const ProgressCounters& counters) {
    return "copied files: " + std::to_string(counters.CopiedFiles) + "; " +
           std::to_string(counters.CopiedBytes) + " B";
}

TrayState TrayStateOf(bool running, std::int32_t tick, std::string_view threadStatus,
                      std::int64_t files, const JobOutcomes& outcomes) {
    if (running)
        return {tick % 2 != 0 ? 1 : 0, RunningText(threadStatus, files)};
    if (std::string failure = LastFailureText(outcomes); !failure.empty())
        return {FailedTrayImage, failure};
    return {0, "Varnholt"};
}

} // namespace varnholt::ui_model
