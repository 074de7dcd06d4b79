// SPDX-License-Identifier: GPL-3.0-or-later
// Linux body of the thread priority.
//
// A raised nice value cannot be lowered again without privilege (RLIMIT_NICE is 0 on common
// systems), and neither can a thread leave SCHED_IDLE. So the levels never touch the nice
// value: the processor side switches between SCHED_OTHER and SCHED_BATCH (which yields to
// interactive work and may be left again freely), and the disk side, where the backup spends
// its time, moves through the best-effort I/O levels 0 to 7 and the idle class, all of which
// an unprivileged thread may enter and leave.

#include "platform/thread_priority.h"

#include <cerrno>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varnholt::platform {
namespace {

constexpr int IoprioWhoProcess = 1; // a thread id counts as a process here
constexpr int IoprioClassShift = 13;
constexpr int IoprioClassBestEffort = 2;
constexpr int IoprioClassIdle = 3;

struct Level {
    int Policy;
    int IoClass;
    int IoLevel;
};

Level LevelOf(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Highest:
        return {SCHED_OTHER, IoprioClassBestEffort, 0};
    case ThreadPriority::Higher:
        return {SCHED_OTHER, IoprioClassBestEffort, 2};
    case ThreadPriority::Normal:
        return {SCHED_OTHER, IoprioClassBestEffort, 4};
    case ThreadPriority::Lower:
        return {SCHED_BATCH, IoprioClassBestEffort, 5};
    case ThreadPriority::Lowest:
        return {SCHED_BATCH, IoprioClassBestEffort, 7};
    case ThreadPriority::Idle:
        break;
    }
    return {SCHED_BATCH, IoprioClassIdle, 0};
}

} // namespace

ThreadId CurrentThreadId() {
    return static_cast<ThreadId>(::syscall(SYS_gettid));
}

std::error_code SetThreadPriority(ThreadId thread, ThreadPriority priority) {
    Level level = LevelOf(priority);
    struct sched_param param {};
    if (::sched_setscheduler(static_cast<pid_t>(thread), level.Policy, &param) != 0)
        return std::error_code(errno, std::generic_category());
    int ioprio = (level.IoClass << IoprioClassShift) | level.IoLevel;
    if (::syscall(SYS_ioprio_set, IoprioWhoProcess, static_cast<int>(thread), ioprio) != 0)
        return std::error_code(errno, std::generic_category());
    return {};
}

} // namespace varnholt::platform
