// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the thread priority: the six levels are the system's own thread priorities,
// which any user may set on the threads of his own processes.

#include "platform/thread_priority.h"

#include "platform/win32_text.h"

namespace varnholt::platform {
namespace {

int LevelOf(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Highest:
        return THREAD_PRIORITY_HIGHEST;
    case ThreadPriority::Higher:
        return THREAD_PRIORITY_ABOVE_NORMAL;
    case ThreadPriority::Normal:
        return THREAD_PRIORITY_NORMAL;
    case ThreadPriority::Lower:
        return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadPriority::Lowest:
        return THREAD_PRIORITY_LOWEST;
    case ThreadPriority::Idle:
        break;
    }
    return THREAD_PRIORITY_IDLE;
}

} // namespace

ThreadId CurrentThreadId() {
    return static_cast<ThreadId>(::GetCurrentThreadId());
}

std::error_code SetThreadPriority(ThreadId thread, ThreadPriority priority) {
    HANDLE handle = ::OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(thread));
    if (handle == nullptr)
        return LastError();
    std::error_code error;
    if (!::SetThreadPriority(handle, LevelOf(priority)))
        error = LastError();
    ::CloseHandle(handle);
    return error;
}

} // namespace varnholt::platform
