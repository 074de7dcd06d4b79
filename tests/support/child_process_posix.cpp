// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include "platform/executable_path.h"

#include <csignal>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace varnholt::test {

// execv takes non-const char pointers, hence the copies, which live as locals until execv runs.
// The console choice changes nothing here.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments, Console) {
    std::string program = platform::ExecutablePath();
    std::vector<char*> argv{program.data()};
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // The child makes the pipe's write end its standard output and error and closes both original
    // descriptors; status 127 means execv failed.
    if (child == 0) {
        ::dup2(channel[1], STDOUT_FILENO);
        ::dup2(channel[1], STDERR_FILENO);
        ::close(channel[0]);
        ::close(channel[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(channel[1]);
    // The write end was closed here just before, so that read reports the end once the child and
    // whatever it started have closed their copies.
    Process = child;
    Pipe = channel[0];
}

ChildProcess::~ChildProcess() {
    if (!Ended && Process > 0)
        ::kill(static_cast<pid_t>(Process), SIGKILL);
    Wait();
}

bool ChildProcess::Fill() {
    char buffer[4096];
    ssize_t got = Pipe >= 0 ? ::read(static_cast<int>(Pipe), buffer, sizeof buffer) : 0;
    if (got <= 0)
        return false;
    Text.append(buffer, static_cast<std::size_t>(got));
    return true;
}

int ChildProcess::Wait() {
    if (Ended)
        return Status;
    // Draining before waitpid keeps a child that writes much from blocking on a full pipe; Status
    // stays -1 for a child that a signal ended.
    while (Fill()) {
    }
    ::close(static_cast<int>(Pipe));
    Pipe = -1;
    int status = 0;
    if (::waitpid(static_cast<pid_t>(Process), &status, 0) == static_cast<pid_t>(Process) &&
        WIFEXITED(status))
        Status = WEXITSTATUS(status);
    Ended = true;
    return Status;
}

} // namespace varnholt::test
