// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Swapping the letter case of a name's ASCII letters: the way to ask a file system whether it
// finds a name whatever its case. Included only by platform bodies.

#include "platform/file_system.h"

#include <cstddef>

namespace varnholt::platform {

// Swaps upper and lower case of the ASCII letters between begin and end; false when there
// are none, so the flipped path would be the same text.
inline bool FlipLetterCase(PathString& path, std::size_t begin, std::size_t end) {
    bool flipped = false;
    for (std::size_t i = begin; i < end; ++i) {
        char c = path[i];
        if (c >= 'a' && c <= 'z')
            path[i] = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            path[i] = static_cast<char>(c - 'A' + 'a');
        else
            continue;
        flipped = true;
    }
    return flipped;
}

} // namespace varnholt::platform
