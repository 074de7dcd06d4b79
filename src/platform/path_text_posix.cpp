// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the path text: "/" alone separates names, and "/" is the only root.

#include "platform/path_text.h"

namespace varnholt::platform {

bool IsSeparator(PathChar c) {
    return c == '/';
}

std::size_t RootLength(const PathString& path) {
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

} // namespace varnholt::platform
