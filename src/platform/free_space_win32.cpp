// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the free space: the bytes free to the calling user, quotas applied.

#include "platform/free_space.h"

#include "platform/win32_io.h"
#include "platform/win32_text.h"

namespace varnholt::platform {

std::error_code FreeSpace(const PathString& folder, std::int64_t& bytes) {
    // A share's path must end with a separator, and a folder's may.
    std::wstring wide = win32::WidePath(folder);
    if (!wide.empty() && wide.back() != L'\\')
        wide += L'\\';
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr))
        return LastError();
    bytes = static_cast<std::int64_t>(available.QuadPart);
    return {};
}

} // namespace varnholt::platform
