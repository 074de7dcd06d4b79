#pragma once

// The engine's entry: brings a target folder tree in line with a source folder tree.

#include "platform/file_system.h"
#include "sync/folder_tree.h"

#include <cstdint>

namespace varnholt {

using platform::PathString;

// Mode flags of a run. Only SyncMirror acts: without it nothing is ever deleted.
inline constexpr std::uint8_t SyncMirror = 1;
inline constexpr std::uint8_t SyncCopy = 2;

// Runs one job's walk: creates the target's last level when missing, then walks the pair.
// True when the whole walk succeeded or was stopped by SyncAbort.
bool SyncFolders(const PathString& SourceFolder, const PathString& TargetFolder,
                 std::uint8_t Flags);

// Walks one folder pair and everything below it: copies new and changed files, copies new
// folders whole, and in mirror mode deletes what the source lacks. The first failing step
// ends the walk and writes one run-log line at each level on its way up.
bool SyncFolderPair(const PathString& SourceFolder, const PathString& TargetFolder,
                    std::uint8_t Flags, const FolderChain* Above = nullptr);

} // namespace varnholt
