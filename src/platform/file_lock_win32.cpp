// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the file lock: a lock on the first byte of the open file. Only generic Win32
// code belongs here.

#include "platform/file_lock.h"

#include "platform/win32_text.h"

namespace varnholt::platform {

namespace {

// The volume and the file ID of an open file: together they name the file, whatever its name.
std::error_code FileIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION& identity) {
    if (!::GetFileInformationByHandle(file, &identity))
        return LastError();
    return {};
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

FileLock::~FileLock() {
    Release();
}

void FileLock::Release() {
    if (Handle >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
    Handle = -1;
}

// Others may open the file (and remove it), not take the lock.
std::error_code FileLock::Lock(bool wait, bool& held) {
    held = false;
    HANDLE file = ::CreateFileW(Widen(LockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    OVERLAPPED at{};
    const DWORD flags =
        wait ? LOCKFILE_EXCLUSIVE_LOCK : LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    if (!::LockFileEx(file, flags, 0, 1, 0, &at)) {
        DWORD error = ::GetLastError();
        ::CloseHandle(file);
        if (!wait && (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING))
            return {};
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    Handle = reinterpret_cast<std::intptr_t>(file);
    held = true;
    return {};
}

std::error_code FileLock::StillAtPath(bool& same) const {
    same = false;
    if (Handle < 0)
        return {};
    HANDLE held = reinterpret_cast<HANDLE>(Handle);
    // A file removed while open (the lock file is shared for deletion) may keep its name
    // until the last handle closes; it is gone all the same.
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(held, FileStandardInfo, &standard, sizeof standard))
        return LastError();
    if (standard.DeletePending)
        return {};
    BY_HANDLE_FILE_INFORMATION heldIdentity{};
    if (std::error_code error = FileIdentity(held, heldIdentity))
        return error;
    // No access asked for: only the file's identity is read.
    HANDLE named = ::CreateFileW(Widen(LockPath).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {};
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    BY_HANDLE_FILE_INFORMATION namedIdentity{};
    std::error_code error = FileIdentity(named, namedIdentity);
    ::CloseHandle(named);
    if (!error)
        same = SameFile(heldIdentity, namedIdentity);
    return error;
}

} // namespace varnholt::platform
