// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// This test program started once more as a second process, for what only another process can
// show (a lock held elsewhere, an interrupt from the console). Its standard output and error
// come back through a pipe.

#include <cstdint>
#include <string>
#include <vector>

namespace varnholt::test {

class ChildProcess {
public:
    // With OwnConsole the child gets a console of its own on Windows, the only place where a
    // Ctrl+C can be sent to it; elsewhere it changes nothing.
    enum class Console { Shared, Own };
    explicit ChildProcess(const std::vector<std::string>& arguments,
                          Console console = Console::Shared);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of the child's output without its line end; false at the end.
    bool ReadLine(std::string& line);
    // Reads the rest of the output and waits for the child's end: its exit status, or -1
    // when it did not exit by itself.
    int Wait();
    const std::string& Output() const { return Text; }

private:
    bool Fill();

    std::intptr_t Process = -1;
    std::intptr_t Pipe = -1;
    std::string Text;     // everything read so far
    std::size_t Next = 0; // where ReadLine goes on
    int Status = -1;
    bool Ended = false;
};

// The roles in which the test program runs as such a child, before GoogleTest starts.
// HoldInstanceLockRole, given the mutex prefix, the application-data folder and a release
// file: takes the instance lock, prints "held", "not held" or "error", and keeps it until the
// release file appears.
inline constexpr const char* HoldInstanceLockRole = "--hold-instance-lock";
// HoldSchedulerLockRole, with the same arguments: the same with the scheduler's lock, as a
// process that runs the backups holds it.
inline constexpr const char* HoldSchedulerLockRole = "--hold-scheduler-lock";
// RunCliRole, given the mutex prefix, the application-data folder and the arguments of a
// varnholt-cli command: runs the command there, its output and errors to standard output, and
// exits with its status.
inline constexpr const char* RunCliRole = "--run-cli";

// Runs the role the arguments name; false when they name none.
bool RunChildRole(int argc, char** argv, int& status);

} // namespace varnholt::test
