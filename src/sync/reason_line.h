#pragma once

// Why a step of a run failed, as one line of the run log, written before the walk's own lines:
// what could not be done, the entry, and the system's words for why. These lines never hold
// " ||| ", so that they are never taken for a line of the walk. Each goes to the sink given: the
// run's log, or the place of a copy in flight; without one, straight to the shared log.

#include "platform/file_system.h"
#include "sync/run_log.h"

#include <string>
#include <string_view>
#include <system_error>

namespace varnholt {

using platform::PathString;

// The system's words for an error, without the full stop and line end some systems add.
std::string ReasonText(std::error_code error);

// "cannot <what> PATH: <why>", the one form of these lines.
void LogCannot(LineSink& Log, std::string_view what, const PathString& path, std::string_view why);
void LogCannot(std::string_view what, const PathString& path, std::string_view why);

// "cannot <what> PATH: reason"; a full disk or quota says so plainly, whatever the step.
void LogReason(LineSink& Log, std::string_view what, const PathString& path, std::error_code error);
void LogReason(std::string_view what, const PathString& path, std::error_code error);

// Inside a catch block: "cannot <what> PATH: " and what was thrown (out of memory, mostly).
void LogThrown(LineSink& Log, std::string_view what, const PathString& path);
void LogThrown(std::string_view what, const PathString& path);

// The walk's line for a step of a folder pair that failed: its comparison, "C ||| SOURCE |||
// TARGET", written after the lines that say why.
void LogFailedStep(LineSink& Log, int comparison, const PathString& SourceFolder,
                   const PathString& TargetFolder);

} // namespace varnholt
