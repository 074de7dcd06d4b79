// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the executable path: the module file name of the process, as the system
// reports it.

#include "platform/executable_path.h"

#include "platform/win32_text.h"

#include <vector>

namespace varnholt::platform {

PathString ExecutablePath() {
    // GetModuleFileNameW gives no length up front and cuts a longer name, filling the whole
    // buffer; such a reply is asked again with a larger one. Long paths reach 32767 characters.
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return Narrow(std::wstring_view(buffer.data(), length));
        if (buffer.size() > 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace varnholt::platform
