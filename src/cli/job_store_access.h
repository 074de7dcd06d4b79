// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the job commands share: the locks beside the job file, the loading of the job file with
// its warnings, and the word about a damaged job file that a change moved aside.

#include "cli/cli.h"
#include "jobstore/dm_config.h"
#include "platform/file_lock.h"

#include <string>

namespace varnholt::cli {

// Takes the scheduler's lock for a run here; false (with a message) when another process runs
// the backups of this job list (the desktop program, varnholt-cli daemon) or it cannot be had.
bool TakeSchedulerTurn(Streams streams, platform::FileLock& lock);

// Loads the job file and warns of what it could not take as it stood; false (with the error's
// text) when it could not be read. A command that would change the job list says that it
// changed nothing.
enum class LoadFor { Reading, Changing };
bool LoadJobs(Streams streams, TDmConfig& config, LoadFor purpose);

// The warning that a save moved the job file that was not read whole aside, naming the kept
// file; empty when no save did since the last call.
std::string KeptFileWarning(TDmConfig& config);
// Writes that warning to Err, when there is one, and what else the saves did beyond
// writing the file (TDmConfig::TakeSaveNotes).
void ReportSaveWarnings(Streams streams, TDmConfig& config);

// Reads a job ID argument; false (with a usage message) for anything but a whole number.
bool ParseJobId(Streams streams, const std::string& text, std::int32_t& id);

// Moves KbmBackups to the job with the ID; false (with a message) when there is none.
bool LocateJob(Streams streams, TDmConfig& config, std::int32_t id);

} // namespace varnholt::cli
