// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/unprivileged.h"

namespace varnholt::test {

// The Windows suite runs as an unprivileged user as a whole (tools/wine-test.sh), so the
// action runs right here, its effects on the process included.
std::string RunUnprivileged(const std::string&, const std::function<std::string()>& action,
                            const std::vector<std::string>&) {
    return action();
}

bool KeepsEntriesFromUnprivileged() {
    return false;
}

} // namespace varnholt::test
