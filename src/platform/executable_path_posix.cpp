// SPDX-License-Identifier: GPL-3.0-or-later
// Linux body of the executable path: the link /proc/self/exe, which the kernel keeps.

#include "platform/executable_path.h"

#include <unistd.h>
#include <vector>

namespace varnholt::platform {

PathString ExecutablePath() {
    // readlink gives no length up front and cuts a longer target silently, so a reply that
    // fills the whole buffer is asked again with a larger one.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < buffer.size())
            return PathString(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace varnholt::platform
