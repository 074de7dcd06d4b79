// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the version of an executable: the fixed part of its version resource.

#include "platform/version_info.h"

#include "platform/win32_text.h"

#include <memory>
#include <new>

namespace varnholt::platform {

bool ReadProductVersion(const PathString& file, std::array<std::uint16_t, 4>& version) {
    std::wstring path = Widen(file);
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0)
        return false;
    // Released on every way out; a size the memory cannot hold is no version.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size]);
    if (!buffer || !::GetFileVersionInfoW(path.c_str(), 0, size, buffer.get()))
        return false;
    void* fixed = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(buffer.get(), L"\\", &fixed, &length) || fixed == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return false;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // The product version, not the file version: the release the about box names.
    version = {HIWORD(info->dwProductVersionMS), LOWORD(info->dwProductVersionMS),
               HIWORD(info->dwProductVersionLS), LOWORD(info->dwProductVersionLS)};
    return true;
}

} // namespace varnholt::platform
