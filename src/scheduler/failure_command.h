// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program that settings.ini's on_failure names (run_settings.h), started when a scheduled
// run fails: the job's ID and the first reason reach it in its environment, VARNHOLT_JOB_ID and
// VARNHOLT_REASON, never in its words, so that no path or reason can change what it runs.

#include <cstdint>
#include <string>

namespace varnholt {

inline constexpr const char* JobIdVariable = "VARNHOLT_JOB_ID";
inline constexpr const char* ReasonVariable = "VARNHOLT_REASON";

// Runs the command for the failed run of job `id` and waits for it; what went wrong (the
// command could not be read or started, or it failed), or "".
std::string RunFailureCommand(const std::string& command, std::int32_t id,
                              const std::string& reason);

} // namespace varnholt
