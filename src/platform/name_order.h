#pragma once

// The order of names in a listing: the user's locale order, ignoring letter case.

#include "platform/file_system.h"

#include <string>

namespace varnholt::platform {

// A key whose plain byte comparison gives the locale's case-insensitive order of names.
// Building it costs the locale's work once per name; comparing keys costs a memcmp.
std::string MakeNameSortKey(const PathString& name);

// Orders two names whose sort keys are equal: 0 only when the file system takes them for one
// name. A POSIX file system tells every two different names apart; a Windows one takes names
// that differ only in letter case for the same name.
int CompareTiedNames(const PathString& a, const PathString& b);

// The name in lower case under the user's locale, a character an element (a UTF-16 unit on
// Windows), for comparing names as a file system that ignores letter case does. On POSIX a
// byte that starts no valid character stands for itself.
std::wstring FoldNameCase(const PathString& name);

} // namespace varnholt::platform
