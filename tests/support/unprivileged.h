// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Failures that only an unprivileged user meets (read-only files, refused folders) must be
// seen also when the suite runs as root, as in CI: such a test runs its action in a child
// process that has dropped to an unprivileged user.

#include <functional>
#include <string>
#include <vector>

namespace varnholt::test {

// Hands the tree below `root` to the unprivileged user (when running as root), then runs the
// action in a child process as that user and gives back the text the action returned. The
// action's effects on the process (counters, run log) stay in the child: return what the
// test needs to see. On Windows, where the whole suite runs unprivileged, the action runs in
// this process.
// The entries named in keptByRoot stay root's: out of the unprivileged user's reach, even for a
// change of their mode (only when running as root; see KeepsEntriesFromUnprivileged).
std::string RunUnprivileged(const std::string& root, const std::function<std::string()>& action,
                            const std::vector<std::string>& keptByRoot = {});

// True when RunUnprivileged can keep entries out of the unprivileged user's reach.
bool KeepsEntriesFromUnprivileged();

} // namespace varnholt::test
