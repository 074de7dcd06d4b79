// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the path text: "\" and "/" both separate names; a root is a drive's "C:\" or
// a share's "\\server\share\", each also in its "\\?\" form.

#include "platform/path_text.h"

namespace varnholt::platform {
namespace {

bool IsDriveLetter(PathChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool IsSeparator(PathChar c) {
    return c == '\\' || c == '/';
}

std::size_t RootLength(const PathString& path) {
    std::size_t start = 0;
    bool share = false;
    if (path.starts_with("\\\\?\\UNC\\")) {
        start = 8;
        share = true;
    } else if (path.starts_with("\\\\?\\")) {
        start = 4;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        start = 2;
        share = true;
    }
    if (!share) {
        bool drive =
            path.size() >= start + 2 && IsDriveLetter(path[start]) && path[start + 1] == ':';
        if (!drive)
            return 0;
        return path.size() > start + 2 && IsSeparator(path[start + 2]) ? start + 3 : start + 2;
    }
    // Server, then share, each ended by a separator (or the end of the text).
    std::size_t end = start;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (end < path.size())
            ++end;
    }
    return end;
}

} // namespace varnholt::platform
