#pragma once

// Small pieces the Windows bodies that read and write files share. Included only by
// *_win32.cpp files.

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
