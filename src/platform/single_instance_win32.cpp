// Windows body of the single-instance lock: a named mutex. A name without a namespace prefix
// lives in the logon session, so each logged-on user has an instance of his own. The mutex
// goes when its last handle is closed, which the system does for a process that ends.

#include "platform/single_instance.h"

#include "platform/win32_text.h"

#include <string>

namespace varnholt::platform {

SingleInstanceLock::~SingleInstanceLock() {
    if (Handle >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(Handle));
}

std::error_code SingleInstanceLock::Acquire(const PathString& name, bool& held) {
    held = false;
    LockPath = name;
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
    Handle = reinterpret_cast<std::intptr_t>(mutex);
    held = true;
    return {};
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
