#pragma once

// The order of names in a listing: the user's locale order, ignoring letter case.

#include "platform/file_system.h"

#include <string>

namespace varnholt::platform {

// A key whose plain byte comparison gives the locale's case-insensitive order of names.
// Building it costs the locale's work once per name; comparing keys costs a memcmp.
std::string MakeNameSortKey(const PathString& name);

// The name in lower case under the user's locale, a character an element, for comparing names
// as a file system that ignores letter case does. A byte that starts no valid character
// stands for itself.
std::wstring FoldNameCase(const PathString& name);

} // namespace varnholt::platform
