// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the monotonic clock.

#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace varnholt::platform {

std::int64_t MonotonicMilliseconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Nanoseconds are cut, not rounded: 5 s and 999999999 ns give 5999.
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(int milliseconds) {
    struct timespec left {
        milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000
    };
    // nanosleep stores the time still left in `left`, so a sleep that a signal breaks resumes for
    // only the rest.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace varnholt::platform
