#pragma once

// Two folders that overlap cannot be a source and its backup: a target inside the source would
// copy itself into itself, and mirroring into a folder that holds the source would delete it.

#include "platform/file_system.h"

#include <string>

namespace varnholt {

using platform::PathString;

// Why the two folders cannot be a source and its target, or "" when they are apart. The real
// folders are compared, after links are followed and ".." is resolved, and letter case is
// ignored where the file system does.
std::string FolderOverlap(const PathString& Source, const PathString& Target);

// Whether the real folder Inner is the real folder Outer or lies below it, letter case ignored
// where the file system does.
bool RealFolderWithin(const PathString& Inner, const PathString& Outer);

} // namespace varnholt
