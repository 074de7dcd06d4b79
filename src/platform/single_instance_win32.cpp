// SPDX-License-Identifier: GPL-3.0-or-later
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

} // namespace

SingleInstanceLock::~SingleInstanceLock() {
    File.Release();
    CloseIfOpen(Mutex);
}

std::error_code SingleInstanceLock::Acquire(const PathString& mutexName, const PathString& lockFile,
                                            bool& held) {
    if (std::error_code error = TakeMutex(mutexName, Mutex, held); error || !held)
        return error;
    std::error_code error = File.TryAcquire(lockFile, held);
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
