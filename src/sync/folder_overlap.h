// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Two folders that overlap cannot be a source and its backup: a target inside the source would
// copy itself into itself, and mirroring into a folder that holds the source would delete it.

#include "platform/file_system.h"

#include <string>
#include <string_view>

namespace varnholt {

using platform::PathString;

// Why a folder inside the other cannot be a source and its target.
inline constexpr std::string_view TargetInsideSourceText =
    "the target folder lies inside the source folder, so the backup would copy itself";
inline constexpr std::string_view SourceInsideTargetText =
    "the source folder lies inside the target folder, so mirroring would delete it";

// Why the two folders cannot be a source and its target, or "" when they are apart. The real
// folders are compared, after links are followed and ".." is resolved, and letter case is
// ignored where the file system does.
std::string FolderOverlap(const PathString& Source, const PathString& Target);

// Whether the real folder Inner is the real folder Outer or lies below it, letter case ignored
// where the file system does.
bool RealFolderWithin(const PathString& Inner, const PathString& Outer);

} // namespace varnholt
