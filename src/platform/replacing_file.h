// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes a file anew so that a save cut short (the program killed, the machine stopped, the
// disk full) never harms the old file: the bytes go to a temporary file beside it, which is
// flushed to the disk and only then renamed over the old one in one step. A reader sees the
// old content or the new, never a part.

#include "platform/fault_injection.h"
#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace varnholt::platform {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Removes the temporary file when the new content was not put in place.
    ~ReplacingFile() { Discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file beside `path` (its name is `path` followed by ".saving"). It
    // takes the permission bits (on Windows the hidden, system and not-indexed attributes) of
    // the file it will replace, when there is one. On Windows a read-only file at `path` is
    // refused, as Windows refuses to write it anew.
    std::error_code Create(const PathString& path) {
        Discard();
        Flushed = false;
        Replaced = false;
        if (std::error_code fault = CheckFault(FaultPoint::Create))
            return fault;
        Target = path;
        return OpenTemporary(path + ".saving");
    }
    // Writes all n bytes or fails.
    std::error_code Write(const void* buffer, std::size_t n) {
        if (std::error_code fault = CheckFault(FaultPoint::Write))
            return fault;
        return WriteTemporary(buffer, n);
    }
    // Flushes the bytes to the disk and closes the temporary file.
    std::error_code Flush();
    // Renames the flushed temporary file over `path`, and makes sure the new name is on the
    // disk too.
    std::error_code Replace() {
        if (!Flushed)
            return std::make_error_code(std::errc::operation_not_permitted);
        if (std::error_code fault = CheckFault(FaultPoint::Replace))
            return fault;
        if (std::error_code error = RenameOverTarget())
            return error;
        Replaced = true;
        return {};
    }

    const PathString& TemporaryPath() const { return TempPath; }

private:
    void Discard() {
        CloseTemporary();
        if (!TempPath.empty() && !Replaced)
            RemoveTemporary();
        TempPath.clear();
    }

    // What each OS does its own way. OpenTemporary sets Handle and TempPath.
    std::error_code OpenTemporary(const PathString& temp);
    std::error_code WriteTemporary(const void* buffer, std::size_t n);
    void CloseTemporary();
    void RemoveTemporary();
    std::error_code RenameOverTarget();

    std::intptr_t Handle = -1; // a descriptor or a handle, as the OS gives it
    PathString Target;
    PathString TempPath;
    bool Flushed = false;
    bool Replaced = false;
};

// Puts the whole content in place of the file at the path in one step, as above.
inline std::error_code ReplaceFileContent(const PathString& path, std::string_view content) {
    ReplacingFile file;
    if (std::error_code error = file.Create(path))
        return error;
    if (std::error_code error = file.Write(content.data(), content.size()))
        return error;
    if (std::error_code error = file.Flush())
        return error;
    return file.Replace();
}

} // namespace varnholt::platform
