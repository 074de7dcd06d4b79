#pragma once

// The order of names in a listing: the user's locale order, ignoring letter case.

#include "platform/file_system.h"

#include <string>

namespace varnholt::platform {

// A key whose plain byte comparison gives the locale's case-insensitive order of names.
// Building it costs the locale's work once per name; comparing keys costs a memcmp.
std::string MakeNameSortKey(const PathString& name);

} // namespace varnholt::platform
