// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the monotonic clock.

#include "platform/clock.h"

#include "platform/win32_text.h"

namespace varnholt::platform {

std::int64_t MonotonicMilliseconds() {
    return static_cast<std::int64_t>(::GetTickCount64());
}

void SleepMilliseconds(int milliseconds) {
    ::Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

} // namespace varnholt::platform
