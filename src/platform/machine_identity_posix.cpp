// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the machine's and the user's names: the host name and the password entry of
// the process's real user.

#include "platform/machine_identity.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace varnholt::platform {

std::string MachineName() {
    struct utsname names {};
    if (::uname(&names) == 0)
        return names.nodename;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        return host;
    return {};
}

std::string UserName() {
    // The entry's texts live in a buffer of ours, which must grow where the system asks for more.
    std::vector<char> buffer(1024);
    struct passwd entry {};
    struct passwd* found = nullptr;
    for (;;) {
        int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < 1 << 20) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr)
            return {};
        return found->pw_name;
    }
}

} // namespace varnholt::platform
