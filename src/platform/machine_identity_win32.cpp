// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the machine's and the user's names: the NetBIOS computer name and the
// account of the process, each asked for in UTF-16.

#include "platform/machine_identity.h"

#include "platform/win32_text.h"

#include <vector>

namespace varnholt::platform {

std::string MachineName() {
    std::vector<wchar_t> buffer(MAX_COMPUTERNAME_LENGTH + 1);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!::GetComputerNameW(buffer.data(), &length))
        return {};
    return Narrow(std::wstring_view(buffer.data(), length));
}

std::string UserName() {
    // A user name is at most 256 characters (UNLEN); the length given back counts the final
    // zero.
    std::vector<wchar_t> buffer(257);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!::GetUserNameW(buffer.data(), &length) || length == 0)
        return {};
    return Narrow(std::wstring_view(buffer.data(), length - 1));
}

} // namespace varnholt::platform
