/*
 * Text helpers for paths built on the platform's separator and character type. AddSeparator and
 * StripSeparator fix the final separator, which ParentPath and JoinPath rely on. PathToText and
 * Utf16Length convert or measure for the log and for path limits.
 */
#include "sync/path_text.h"

#include <type_traits>

namespace varnholt {

using platform::PathSeparator;

PathString AddSeparator(PathString path) {
    if (path.empty() || path.back() != PathSeparator)
        path.push_back(PathSeparator);
    return path;
}

PathString StripSeparator(PathString path) {
    // A single-character path such as "/" and any root kept by IsRootPath keep their separator.
    if (path.size() > 1 && path.back() == PathSeparator && !platform::IsRootPath(path))
        path.pop_back();
    return path;
}

PathString ParentPath(const PathString& path) {
    PathString folder = StripSeparator(path);
    std::size_t slash = folder.find_last_of(PathSeparator);
    // For "/a/b/", stripping gives "/a/b" and the last separator sits at 2. The prefix "/a/" is
    // then stripped to "/a"; for "/a", the prefix "/" stays as it is.
    if (slash == PathString::npos || platform::IsRootPath(folder))
        return folder;
    return StripSeparator(folder.substr(0, slash + 1));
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

std::string PathToText(const PathString& path) {
    // Where paths are already narrow UTF-8 strings, the path is returned unchanged.
    if constexpr (std::is_same_v<PathString, std::string>) {
        return path;
    } else {
        std::u8string text = std::filesystem::path(path).u8string();
        return std::string(text.begin(), text.end());
    }
}

std::size_t Utf16Length(const PathString& path) {
    if constexpr (sizeof(platform::PathChar) == 2) {
        return path.size();
    } else {
        // UTF-8: every lead byte starts one code point; four-byte ones need two units.
        std::size_t units = 0;
        // Continuation bytes (10xxxxxx) add nothing. A two-byte character counts 1, and a lead
        // byte of 0xF0 or above counts 2 in all, a surrogate pair.
        for (unsigned char byte : path) {
            if ((byte & 0xC0) != 0x80)
                ++units;
            if (byte >= 0xF0)
                ++units;
        }
        return units;
    }
}

} // namespace varnholt
