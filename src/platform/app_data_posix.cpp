// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the application-data folder. Only generic POSIX code belongs here.

#include "platform/app_data.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace varnholt::platform {

PathString HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != 0)
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/";
}

PathString SystemAppDataFolder() {
    // A relative XDG_CONFIG_HOME is invalid and must be ignored, so the file never lands
    // somewhere that depends on the current directory.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return WithoutTrailingSeparators(config);
    return JoinPath(WithoutTrailingSeparators(HomeFolder()), ".config");
}

} // namespace varnholt::platform
