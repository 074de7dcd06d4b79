// SPDX-License-Identifier: GPL-3.0-or-later
// Path text on every OS, on top of what each OS body says about separators and roots.

#include "platform/path_text.h"

#include <algorithm>
#include <filesystem>
#include <type_traits>

namespace varnholt::platform {

// Builds the path operations shared by every OS on the two calls each OS body gives: IsSeparator
// and RootLength. AddSeparator, StripSeparator and JoinPath look only at this OS's own
// PathSeparator. WithoutTrailingSeparators and ParentPath accept any separator the OS reads. A
// root must end with a separator, so on Windows "C:" is not a root.
bool IsRootPath(const PathString& path) {
    std::size_t root = RootLength(path);
    return root > 0 && root == path.size() && IsSeparator(path.back());
}

PathString AddSeparator(PathString path) {
    if (path.empty() || path.back() != PathSeparator)
        path.push_back(PathSeparator);
    return path;
}

PathString PathBelow(const PathString& folder, const PathString& path) {
    // With the separator added, folder "/a" matches "/a/b" (giving "b") but not "/ab"; "/a" itself
    // gives empty.
    const PathString top = AddSeparator(folder);
    return path.starts_with(top) ? path.substr(top.size()) : PathString();
}

PathString StripSeparator(PathString path) {
    // The size check keeps "/" whole; IsRootPath keeps "C:\".
    if (path.size() > 1 && path.back() == PathSeparator && !IsRootPath(path))
        path.pop_back();
    return path;
}

PathString WithoutTrailingSeparators(PathString path) {
    // At least one character stays: "a//" becomes "a", and "///" becomes "/".
    std::size_t keep = std::max<std::size_t>(RootLength(path), 1);
    while (path.size() > keep && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

PathString JoinPath(const PathString& folder, const PathString& name) {
    PathString path;
    path.reserve(folder.size() + name.size() + 1);
    path.append(folder);
    if (path.empty() || path.back() != PathSeparator)
        path.push_back(PathSeparator);
    path.append(name);
    return path;
}

PathString ParentPath(const PathString& path) {
    std::size_t root = RootLength(path);
    std::size_t end = path.size(); // just after the last separator, 0 without one
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    if (end == 0 && root == 0)
        return ".";
    // "/a" gives "/"; on Windows "C:a" gives "C:", since no separator follows the root.
    if (end == 0 || end - 1 < root)
        return path.substr(0, root);
    return path.substr(0, end - 1);
}

PathString ParentFolder(const PathString& path) {
    return ParentPath(WithoutTrailingSeparators(path));
}

std::string PathToText(const PathString& path) {
    if constexpr (std::is_same_v<PathString, std::string>) {
        return path;
    } else {
        std::u8string text = std::filesystem::path(path).u8string();
        return std::string(text.begin(), text.end());
    }
}

std::size_t Utf16Length(const PathString& path) {
    if constexpr (sizeof(PathChar) == 2) {
        return path.size();
    } else {
        // UTF-8: every lead byte starts one code point; four-byte ones need two units.
        std::size_t units = 0;
        // A four-byte sequence, lead byte 0xF0 or above, needs a surrogate pair, so it counts
        // twice. "é" (two bytes) counts once.
        for (unsigned char byte : path) {
            if ((byte & 0xC0) != 0x80)
                ++units;
            if (byte >= 0xF0)
                ++units;
        }
        return units;
    }
}

} // namespace varnholt::platform
