// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether the desktop has a program to show a folder in, the file manager, so that asking the
// desktop to open a folder shows something. Where it has none, the request goes nowhere
// without a word: the caller says so instead.

namespace varnholt::platform {

// On POSIX: a program the desktop's application lists name for folders (the type
// inode/directory, in the mimeapps.list files and the mimeinfo.cache of the XDG folders), or
// whose desktop entry declares that type, the entry being there, not hidden, and its TryExec
// program, if it names one, there.
// On Windows the shell shows folders itself: always true.
bool HasFileManager();

} // namespace varnholt::platform
