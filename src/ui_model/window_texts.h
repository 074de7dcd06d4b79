#pragma once

// What the main window shows of the backups twice a second, decided without a toolkit: the
// status text, the counters of the status bar, and the tray icon's image and tooltip.

#include "sync/sync_progress.h"
#include "ui_model/job_outcomes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr std::string_view PausedLine = "\r\nPaused...";

// The backup thread's status, the paused line while the backups are paused, and the last
// failure until its job runs again.
std::string StatusText(std::string_view threadStatus, bool paused, const JobOutcomes& outcomes);

// "folders: 12; files: 345" and "copied files: 6; 7890 B".
std::string FolderCountsText(const ProgressCounters& counters);
std::string CopiedText(const ProgressCounters& counters);

// The tray icon: images 0 and 1 alternate at each tick while a backup runs; after a failed run,
// the failed image until that job runs again; else image 0.
inline constexpr int FailedTrayImage = 2;
struct TrayState {
    int Image = 0;
    std::string ToolTip;
};
TrayState TrayStateOf(bool running, std::int32_t tick, std::string_view threadStatus,
                      std::int64_t files, const JobOutcomes& outcomes);

} // namespace varnholt::ui_model
