// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of starting another program: posix_spawnp, which reports a program that cannot be
// started as its result rather than through the child.

#include "platform/child_process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

// The process's own environment, read below so that the child inherits it except where a name is
// overridden.
extern char** environ;

namespace varnholt::platform {

std::error_code RunProgram(const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           int& exitStatus) {
    // With no words there is no program to name and no argv[0], so nothing is started.
    if (words.empty())
        return std::make_error_code(std::errc::invalid_argument);
    std::vector<std::string> variables;
    // Added variables go first; inherited ones follow only when no added name matches them.
    for (const auto& [name, value] : environment)
        variables.push_back(name + "=" + value);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = false;
        // A match needs '=' right after the name, so adding "LANG" drops "LANG=de_DE" but keeps
        // "LANGUAGE=de".
        for (const auto& [name, value] : environment)
            replaced = replaced || (std::strncmp(*entry, name.c_str(), name.size()) == 0 &&
                                    (*entry)[name.size()] == '=');
        if (!replaced)
            variables.emplace_back(*entry);
    }
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The pointers lead into `variables`, which is not changed after this, so they stay valid
    // through the spawn.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    // posix_spawnp returns its error number rather than setting errno.
    if (int error = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()))
        return std::error_code(error, std::generic_category());
    int status = 0;
    // Waiting that a signal interrupts is retried, so a child is never left unreaped because of
    // EINTR.
    while (::waitpid(child, &status, 0) == -1) {
        const int error = errno;
        if (error != EINTR)
            return std::error_code(error, std::generic_category());
    }
    // Without WUNTRACED waitpid reports only an exit or a death by signal; a child killed by
    // signal 15 gives 143.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return {};
}

} // namespace varnholt::platform
