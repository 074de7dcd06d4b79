#pragma once

// Writes a file anew so that a save cut short (the program killed, the machine stopped, the
// disk full) never harms the old file: the bytes go to a temporary file beside it, which is
// flushed to the disk and only then renamed over the old one in one step. A reader sees the
// old content or the new, never a part.

#include "platform/file_system.h"

#include <cstddef>
#include <system_error>

namespace varnholt::platform {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Removes the temporary file when the new content was not put in place.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside `path` (its name is `path` followed by ".saving"). It
    // takes the permission bits of the file it will replace, when there is one.
    std::error_code Create(const PathString& path);
    // Writes all n bytes or fails.
    std::error_code Write(const void* buffer, std::size_t n);
    // Flushes the bytes to the disk and closes the temporary file.
    std::error_code Flush();
    // Renames the flushed temporary file over `path` and flushes the folder entry.
    std::error_code Replace();

    const PathString& TemporaryPath() const { return TempPath; }

private:
    void Discard();

    int Handle = -1;
    PathString Target;
    PathString TempPath;
    bool Flushed = false;
    bool Replaced = false;
};

} // namespace varnholt::platform
