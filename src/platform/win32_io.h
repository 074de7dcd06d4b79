// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small pieces the Windows bodies that read and write files share. Included only by
// *_win32.cpp files.

#include "platform/file_system.h"
#include "platform/win32_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace varnholt::platform::win32 {

// Handles are kept as integers in the headers, which name no OS type.
inline HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

inline std::intptr_t FromHandle(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// The path as the Win32 calls take it: an absolute one in the "\\?\" form.
std::wstring WidePath(const PathString& path);

// A file time as it is kept: 100-nanosecond steps since 1601, in UTC.
constexpr std::int64_t FileTimeTicksPerSecond = 10000000;
constexpr std::int64_t FileTimeTicksFrom1601To1970 = 116444736000000000;

inline UtcTime ExactTimeOf(const FILETIME& time) {
    std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                  time.dwLowDateTime) -
        FileTimeTicksFrom1601To1970;
    std::int64_t seconds = ticks / FileTimeTicksPerSecond;
    std::int64_t rest = ticks % FileTimeTicksPerSecond;
    if (rest < 0) {
        --seconds;
        rest += FileTimeTicksPerSecond;
    }
    return {seconds, static_cast<std::int32_t>(rest * 100)};
}

// The file time of a UTC time, cut to the 100-nanosecond step.
inline FILETIME FileTimeOf(UtcTime time) {
    auto ticks = static_cast<std::uint64_t>(time.Seconds * FileTimeTicksPerSecond +
                                            time.Nanoseconds / 100 + FileTimeTicksFrom1601To1970);
    FILETIME result{};
    result.dwLowDateTime = static_cast<DWORD>(ticks);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

// Writes all n bytes or fails: a short write is followed by another, and one that moves
// nothing means the disk is full.
inline std::error_code WriteAll(HANDLE handle, const void* buffer, std::size_t n) {
    const char* data = static_cast<const char*>(buffer);
    while (n > 0) {
        DWORD count = 0;
        DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, std::size_t{1} << 30));
        if (!::WriteFile(handle, data, ask, &count, nullptr))
            return LastError();
        if (count == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        data += count;
        n -= count;
    }
    return {};
}

} // namespace varnholt::platform::win32
