// Windows body of the single-instance lock: a named mutex, then a lock on the lock file. A
// mutex name without a namespace prefix lives in the logon session, so each logged-on user has
// an instance of his own, and a later start of the desktop program finds the running one; but
// a command from another session (a service, an ssh login) does not see it, which the lock
// file beside the job file covers. The system lets go of both for a process that ends.

#include "platform/single_instance.h"

#include "platform/win32_text.h"

#include <string>

namespace varnholt::platform {

namespace {

void CloseIfOpen(std::intptr_t& handle) {
    if (handle >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = -1;
}

// Takes the session's mutex: false in `held` when another instance owns it.
std::error_code TakeMutex(const PathString& name, std::intptr_t& handle, bool& held) {
    held = false;
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, Widen(name).c_str());
    DWORD error = ::GetLastError();
    if (mutex == nullptr) {
        // A mutex of that name that this user may not open belongs to a running instance
        // too, one started with other rights.
        if (error == ERROR_ACCESS_DENIED)
            return {};
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return {};
    }
    handle = reinterpret_cast<std::intptr_t>(mutex);
    held = true;
    return {};
}

// Locks the first byte of the lock file; others may open the file, not take the lock.
std::error_code TakeLockFile(const PathString& path, std::intptr_t& handle, bool& held) {
    held = false;
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    OVERLAPPED at{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        DWORD error = ::GetLastError();
        ::CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return {};
        return std::error_code(static_cast<int>(error), std::system_category());
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    held = true;
    return {};
}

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

SingleInstanceLock::~SingleInstanceLock() {
    CloseIfOpen(Handle);
    CloseIfOpen(Mutex);
}

std::error_code SingleInstanceLock::Acquire(const PathString& mutexName, bool& held) {
    if (std::error_code error = TakeMutex(mutexName, Mutex, held); error || !held)
        return error;
    std::error_code error = TakeLockFile(LockPath, Handle, held);
    if (error || !held)
        CloseIfOpen(Mutex); // the lock is whole or not held at all
    return error;
}

std::error_code SingleInstanceLock::StillAtPath(bool& same) const {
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

std::error_code SingleInstanceLock::AcquireAgain(const PathString& mutexName, bool& held) {
    // The old handle goes first: a removed file keeps its name while a handle is open.
    CloseIfOpen(Handle);
    if (Mutex < 0)
        return Acquire(mutexName, held);
    std::error_code error = TakeLockFile(LockPath, Handle, held);
    if (error || !held)
        CloseIfOpen(Mutex); // the lock is whole or not held at all
    return error;
}

std::error_code HandOverAddress(PathString& address) {
    // Pipe names are seen by every session of the machine: the session and the user name
    // make this one the user's own.
    DWORD session = 0;
    if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session))
        return LastError();
    wchar_t user[256 + 1] = {};
    DWORD size = sizeof user / sizeof user[0];
    if (!::GetUserNameW(user, &size))
        return LastError();
    address = "Varnholt-" + std::to_string(session) + "-" + Narrow(user);
    return {};
}

} // namespace varnholt::platform
