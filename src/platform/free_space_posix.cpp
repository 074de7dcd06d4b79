// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the free space: statvfs, whose blocks available leave out those kept for root.

#include "platform/free_space.h"

#include <sys/statvfs.h>

#include <cerrno>

namespace varnholt::platform {

std::error_code FreeSpace(const PathString& folder, std::int64_t& bytes) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0)
        return std::error_code(errno, std::generic_category());
    // A file system that tells no size at all (smbnetfs shows 0 blocks of 0) does not know its
    // room: it is not full.
    if (info.f_blocks == 0)
        return std::make_error_code(std::errc::not_supported);
    bytes = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
    return {};
}

} // namespace varnholt::platform
