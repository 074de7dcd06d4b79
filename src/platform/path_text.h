// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Path text: separators, roots, the folder above, joining, and the text form of a path. Text
// only: the disk is never asked; the file services that take these paths are in file_system.h.
// Which characters separate names and where a root ends differ by OS; each OS body says so,
// and the rest is written once on top of that.

#include <cstddef>
#include <string>

namespace varnholt::platform {

// Paths are UTF-8 text on every OS: the job table, the job file and the run log hold them as
// such, and the engine never converts. A body for an OS whose calls take another encoding
// converts at the call.
using PathString = std::string;
using PathChar = char;
#ifdef _WIN32
inline constexpr PathChar PathSeparator = '\\';
#else
inline constexpr PathChar PathSeparator = '/';
#endif

// True for a character the OS reads as a separator: "/" on POSIX; "\" and "/" on Windows.
bool IsSeparator(PathChar c);
// The length of the root at the start of the path, 0 for a path without one: "/" on POSIX;
// on Windows "C:\" (or "C:" without its separator), "\\server\share\", and their "\\?\" forms.
std::size_t RootLength(const PathString& path);

// True when the path is the root of a file system, which keeps its final separator: "/" on
// POSIX; a drive's "C:\" or a share's "\\server\share\" on Windows, where "C:" without it
// names the drive's current folder instead.
bool IsRootPath(const PathString& path);

// The path with one final separator, added when it does not end with this OS's own one.
PathString AddSeparator(PathString path);
// The part of `path` below `folder` (with or without its final separator), without a leading
// separator; empty for the folder itself or a path outside it.
PathString PathBelow(const PathString& folder, const PathString& path);
// The path without its final separator of this OS's own; a root stays as it is.
PathString StripSeparator(PathString path);
// The path without any final separators of any kind the OS reads; a root stays as it is.
PathString WithoutTrailingSeparators(PathString path);
// Folder, a separator when the folder does not end with this OS's own one, and the name.
PathString JoinPath(const PathString& folder, const PathString& name);

// The text before the last separator: the root for a level of a root, "." for a relative name
// of one level. A final separator counts: the parent path of "a/b/" is "a/b".
PathString ParentPath(const PathString& path);
// The folder that holds the entry at the path (final separators ignored): a root for an entry
// of a root, "." for a relative name of one level.
PathString ParentFolder(const PathString& path);

// The path as UTF-8 text, for the run log and the status.
std::string PathToText(const PathString& path);
// The number of UTF-16 code units the path takes, the unit in which path limits are counted.
std::size_t Utf16Length(const PathString& path);

} // namespace varnholt::platform
