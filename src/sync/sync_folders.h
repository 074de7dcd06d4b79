// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's entry: brings a target folder tree in line with a source folder tree.

#include "platform/file_system.h"
#include "sync/folder_tree.h"
#include "sync/sync_action.h"

#include <cstdint>
#include <string>

namespace varnholt {

using platform::PathString;

// Mode flags of a run. Only SyncMirror acts: without it nothing is ever deleted.
inline constexpr std::uint8_t SyncMirror = 1;
inline constexpr std::uint8_t SyncCopy = 2;
// With it, a mirror run over an empty source empties the target, as asked.
inline constexpr std::uint8_t SyncAllowEmptySource = 4;

// True when the folder holds an entry besides the target's reserved folder, or cannot be
// listed (then it may well hold some).
bool HoldsEntries(const PathString& folder);

// Why a mirror run must not begin, or "": the source folder holds nothing while its backup holds
// something. An unmounted share or an unplugged disk looks like this, and mirroring it would
// delete the whole backup. Only SyncAllowEmptySource lets such a run go on.
std::string EmptySourceRefusal(const PathString& SourceFolder, const PathString& TargetFolder,
                               std::uint8_t Flags);

// Runs one job's walk: creates the target's last level when missing, then walks the pair.
// True when the whole walk succeeded or was stopped by SyncAbort. A run whose folders cannot
// be reached or overlap, or a mirror run over an empty source (unless SyncAllowEmptySource),
// deletes nothing and fails with a line that says why. Each step it takes is told to the
// options' observer; a dry run takes the same steps in the same order and changes nothing.
bool SyncFolders(const PathString& SourceFolder, const PathString& TargetFolder, std::uint8_t Flags,
                 const SyncOptions& Options = {});

// Walks one folder pair and everything below it as one run: copies new and changed files,
// copies new folders whole, and in mirror mode deletes what the source lacks. A failing step
// writes its lines and the walk goes on; a failure writes one run-log line at each level on its
// way up.
bool SyncFolderPair(const PathString& SourceFolder, const PathString& TargetFolder,
                    std::uint8_t Flags, const SyncOptions& Options = {});

} // namespace varnholt
