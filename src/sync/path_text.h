#pragma once

// Small helpers on path texts: the final separator, joining, and the text form of a path.

#include "platform/file_system.h"

#include <string>

namespace varnholt {

using platform::PathString;

// The path with one final separator, added when it has none.
PathString AddSeparator(PathString path);
// The path without its final separator; a root stays as it is.
PathString StripSeparator(PathString path);
// The folder that holds the path's last level; a root stays as it is.
PathString ParentPath(const PathString& path);
// Folder, a separator when the folder does not end with one, and the name.
PathString JoinPath(const PathString& folder, const PathString& name);
// The path as UTF-8 text, for the run log and the status.
std::string PathToText(const PathString& path);
// The number of UTF-16 code units the path takes, the unit in which path limits are counted.
std::size_t Utf16Length(const PathString& path);

} // namespace varnholt
