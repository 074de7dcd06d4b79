// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the replacing file writer. GetLastError is read in the statement right after
// the failing call.

#include "platform/replacing_file.h"

#include "platform/win32_io.h"

namespace varnholt::platform {
namespace {

using win32::AsHandle;

// The attributes a user gives a file that the new content keeps.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

void ReplacingFile::CloseTemporary() {
    if (Handle >= 0) {
        ::CloseHandle(AsHandle(Handle));
        Handle = -1;
    }
}

void ReplacingFile::RemoveTemporary() {
    ::DeleteFileW(Widen(TempPath).c_str());
}

std::error_code ReplacingFile::OpenTemporary(const PathString& temp) {
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    DWORD old = ::GetFileAttributesW(Widen(Target).c_str());
    if (old != INVALID_FILE_ATTRIBUTES) {
        // A read-only file is not written anew, as Windows refuses to empty it. Said here, the
        // refusal does not hang on whether the rename would be refused too.
        if ((old & FILE_ATTRIBUTE_READONLY) != 0)
            return std::error_code(ERROR_ACCESS_DENIED, std::system_category());
        if ((old & KeptAttributes) != 0)
            attributes = old & KeptAttributes;
    }
    // A temporary file left by a save that was cut short goes first: its attributes could
    // make Windows refuse to write it anew. While this save writes the file nobody else may
    // open it, so two saves can never mix their lines.
    std::wstring wideTemp = Widen(temp);
    ::DeleteFileW(wideTemp.c_str());
    HANDLE handle = ::CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    Handle = win32::FromHandle(handle);
    TempPath = temp;
    return {};
}

std::error_code ReplacingFile::WriteTemporary(const void* buffer, std::size_t n) {
    return win32::WriteAll(AsHandle(Handle), buffer, n);
}

std::error_code ReplacingFile::Flush() {
    if (!::FlushFileBuffers(AsHandle(Handle)))
        return LastError();
    HANDLE handle = AsHandle(Handle);
    Handle = -1;
    // A network file system may report a failed write only when the file is closed.
    if (!::CloseHandle(handle))
        return LastError();
    Flushed = true;
    return {};
}

std::error_code ReplacingFile::RenameOverTarget() {
    // Write-through: the call returns once the new name is on the disk, so a crash cannot
    // bring back the old file.
    if (!::MoveFileExW(Widen(TempPath).c_str(), Widen(Target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    return {};
}

} // namespace varnholt::platform
