// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

namespace varnholt::platform {

std::error_code ReadWholeFile(const PathString& path, std::string& content) {
    File file;
    if (std::error_code error = file.OpenForReading(path))
        return error;
    char block[65536];
    std::size_t got = 0;
    // Appends to whatever content already holds; the loop ends at the first read of 0 bytes, and
    // an error midway leaves the bytes read so far in content.
    do {
        if (std::error_code error = file.Read(block, sizeof block, got))
            return error;
        content.append(block, got);
    } while (got > 0);
    return {};
}

} // namespace varnholt::platform
