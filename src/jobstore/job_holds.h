// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which jobs are held, and which may run once whatever their plan, in the folder "holds"
// beside the job file: "<ID>.held" holds the hold's text (backup_run.h, HoldText) while the job
// is held, "<ID>.approved" is there from an approval to the next run that goes. Files of their
// own, so that the daemon and the desktop program, which both hold the job file open, see each
// other's holds and approvals at once, and the job file keeps its columns.

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace varnholt {

// The folder beside the job file at jobFilePath.
std::string HoldsFolder(const std::string& jobFilePath);

// The hold's text of a held job; nothing when the job is not held.
std::optional<std::string> ReadHold(const std::string& jobFilePath, std::int32_t id);
// Marks the job held with the text (written whole or not at all).
std::error_code WriteHold(const std::string& jobFilePath, std::int32_t id, const std::string& text);
// The job is no longer held (its run went, or the job was removed).
std::error_code ClearHold(const std::string& jobFilePath, std::int32_t id);

// Lets the job's next run go once, whatever its plan.
std::error_code Approve(const std::string& jobFilePath, std::int32_t id);
// True when the job was approved; the approval is used up.
bool TakeApproval(const std::string& jobFilePath, std::int32_t id);

} // namespace varnholt
