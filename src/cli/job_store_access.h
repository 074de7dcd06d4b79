#pragma once

// What the job commands share: the single-instance lock and the loading of the job file.

#include "cli/cli.h"
#include "jobstore/dm_config.h"
#include "platform/single_instance.h"

#include <string>

namespace varnholt::cli {

// Takes the lock; false (with a message) when another instance holds it or it cannot be had.
bool TakeInstanceLock(Streams streams, platform::SingleInstanceLock& lock);

// Loads the job file; false (with the error's text) when it could not be read.
bool LoadJobs(Streams streams, TDmConfig& config);

// Reads a job ID argument; false (with a usage message) for anything but a whole number.
bool ParseJobId(Streams streams, const std::string& text, std::int32_t& id);

// Moves KbmBackups to the job with the ID; false (with a message) when there is none.
bool LocateJob(Streams streams, TDmConfig& config, std::int32_t id);

} // namespace varnholt::cli
