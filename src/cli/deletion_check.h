// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The question before a mirror that would delete much of its target: a source folder that is
// the wrong one, or nearly empty by mistake, would otherwise take the backup with it.

#include "cli/cli.h"
#include "platform/file_system.h"
#include "sync/sync_action.h"

#include <cstdint>
#include <string>

namespace varnholt::cli {

using platform::PathString;

// A mirror that would delete more entries than this asks first, however big its target.
inline constexpr std::int64_t ManyDeletions = 1000;

// Whether a mirror asks before it begins: when it would delete more than ManyDeletions
// entries, or more than half of the target's entries.
bool AsksBeforeMirror(std::int64_t deletions, std::int64_t targetEntries);

// "This mirror would delete N files and M folders (X of the target's Y entries). Go on? [y/N] "
std::string DeletionQuestion(const ActionTally& tally, std::int64_t targetEntries);

// True for an answer that says yes: "y" or "yes" in any letter case.
bool SaysYes(const std::string& answer);

// For a mirror run started by someone at a terminal: finds by a dry run what the run would
// delete and, where AsksBeforeMirror says so, asks on Out and reads the answer from In. True
// when the run may go on; what the dry run found goes into `planned`.
bool ConfirmDeletions(const PathString& source, const PathString& target, std::uint8_t flags,
                      Streams streams, ActionTally& planned,
                      const ExcludeRules* excludes = nullptr);

} // namespace varnholt::cli
