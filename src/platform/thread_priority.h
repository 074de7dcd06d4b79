// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scheduling priority of a thread, in six levels. Every level can be reached from every other
// by an unprivileged user, for both the processor and the disk.

#include <cstdint>
#include <system_error>

namespace varnholt::platform {

enum class ThreadPriority { Idle, Lowest, Lower, Normal, Higher, Highest };

using ThreadId = std::int64_t;

// The calling thread's id, to hand to SetThreadPriority from another thread.
ThreadId CurrentThreadId();

std::error_code SetThreadPriority(ThreadId thread, ThreadPriority priority);

} // namespace varnholt::platform
