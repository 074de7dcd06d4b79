// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the job commands share about a job's patterns: writing a change to them and the text
// that lists them.

#include "cli/cli.h"
#include "jobstore/dm_config.h"
#include "jobstore/job_excludes.h"

#include <cstdint>
#include <string>

namespace varnholt::cli {

// Writes the change of the job's patterns; false, with a message on Err, when the job lists a
// pattern to take out not at all (nothing is written then). Throws JobStoreError when the file
// cannot be written.
bool WriteJobExcludes(Streams streams, const TDmConfig& config, std::int32_t id,
                      const ExcludesChange& change);

// What the job leaves out, a pattern a line, and what becomes of it in the backup.
std::string JobExcludesText(const TDmConfig& config, std::int32_t id);

} // namespace varnholt::cli
