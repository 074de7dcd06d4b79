// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/unprivileged.h"

#include "support/killed_child.h"

#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

// NobodyId serves as both the user id and the group id that GiveTree hands out and that the child
// takes on.
constexpr uid_t NobodyId = 65534;

// Hands root and each entry below it to NobodyId; lchown changes a symlink itself, not what it
// points to, and no walk goes on below a symlinked entry.
void GiveTree(const std::string& root) {
    namespace stdfs = std::filesystem;
    ::lchown(root.c_str(), NobodyId, NobodyId);
    for (auto it = stdfs::recursive_directory_iterator(root);
         it != stdfs::recursive_directory_iterator(); ++it) {
        ::lchown(it->path().c_str(), NobodyId, NobodyId);
        if (it->is_symlink())
            it.disable_recursion_pending();
    }
}

} // namespace

std::string RunUnprivileged(const std::string& root, const std::function<std::string()>& action,
                            const std::vector<std::string>& keptByRoot) {
    // Only root can change owners and drop to another user; otherwise the tree keeps its owner and
    // the child runs as the current user.
    bool root_user = ::geteuid() == 0;
    if (root_user) {
        GiveTree(root);
        // This must follow GiveTree, which would otherwise hand these entries over again.
        for (const std::string& kept : keptByRoot)
            ::lchown(kept.c_str(), 0, 0);
    }
    int channel[2];
    pid_t child = ForkWithPipe(channel);
    if (child == 0) {
        // Groups go first, then the group id, then the user id: once setuid gives up root,
        // setgroups and setgid are refused. The exit codes 3, 4 and 5 tell in the parent's status
        // which step failed.
        if (root_user &&
            (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0))
            ::_exit(3);
        std::string result;
        try {
            result = action();
        } catch (...) {
            ::_exit(4);
        }
        const char* data = result.data();
        std::size_t left = result.size();
        // A write may take only part of the text, so the loop goes on from where the last one
        // stopped.
        while (left > 0) {
            ssize_t written = ::write(channel[1], data, left);
            if (written <= 0)
                ::_exit(5);
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    std::string result;
    char buffer[4096];
    ssize_t count;
    // The child's text is read to the end of the pipe before waiting for it.
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal or exiting non-zero fails the caller with the raw wait status in
    // the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the unprivileged action failed with status " +
                                 std::to_string(status));
    return result;
}

bool KeepsEntriesFromUnprivileged() {
    return ::geteuid() == 0;
}

} // namespace varnholt::test
