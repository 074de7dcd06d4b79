// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include "platform/executable_path.h"
#include "platform/win32_text.h"

#include <stdexcept>

namespace varnholt::test {

// The command line is built from platform::CommandLineWord of each word, the program's own path
// first.
ChildProcess::ChildProcess(const std::vector<std::string>& arguments, Console console) {
    std::wstring program = platform::Widen(platform::ExecutablePath());
    std::wstring commandLine = platform::CommandLineWord(program);
    for (const std::string& argument : arguments)
        commandLine += L" " + platform::CommandLineWord(platform::Widen(argument));
    // Both pipe ends are made inheritable and the read end's inheritance is then taken back, so
    // that only the write end reaches the child.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        throw std::runtime_error("cannot make a pipe");
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence its mutable buffer; TRUE lets the
    // child inherit the write end, which is closed here right after so that ReadFile sees the end
    // when the child's copy closes.
    BOOL created = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                    console == Console::Own ? CREATE_NEW_CONSOLE : 0, nullptr,
                                    nullptr, &startup, &started);
    ::CloseHandle(writeEnd);
    if (!created) {
        ::CloseHandle(readEnd);
        throw std::runtime_error("cannot start " + platform::ExecutablePath());
    }
    ::CloseHandle(started.hThread);
    // Only the process handle is kept, for Wait and for the destructor, which closes it.
    Process = reinterpret_cast<std::intptr_t>(started.hProcess);
    Pipe = reinterpret_cast<std::intptr_t>(readEnd);
}

ChildProcess::~ChildProcess() {
    if (!Ended)
        ::TerminateProcess(reinterpret_cast<HANDLE>(Process), 1);
    Wait();
    ::CloseHandle(reinterpret_cast<HANDLE>(Process));
}

// ReadFile blocks until bytes come; false at the end of the output, on a read error, or once Wait
// has closed the pipe.
bool ChildProcess::Fill() {
    char buffer[4096];
    DWORD got = 0;
    if (Pipe == -1 ||
        !::ReadFile(reinterpret_cast<HANDLE>(Pipe), buffer, sizeof buffer, &got, nullptr) ||
        got == 0)
        return false;
    Text.append(buffer, got);
    return true;
}

int ChildProcess::Wait() {
    if (Ended)
        return Status;
    // A child that hangs is ended after a while rather than hanging the suite; meanwhile its
    // output is read as it comes, so that a full pipe cannot hold it up.
    HANDLE process = reinterpret_cast<HANDLE>(Process);
    HANDLE pipe = reinterpret_cast<HANDLE>(Pipe);
    bool exited = false;
    // At most 6000 waits of 20 ms, two minutes in all; after each, only what PeekNamedPipe shows
    // as available is read, so Fill never blocks while the child runs.
    for (int waited = 0; !exited && waited < 120'000; waited += 20) {
        exited = ::WaitForSingleObject(process, 20) == WAIT_OBJECT_0;
        DWORD available = 0;
        while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
               Fill()) {
        }
    }
    // A child that never exited is terminated, its Status stays -1, and the note added to Text
    // tells why in the output.
    if (!exited) {
        ::TerminateProcess(process, 1);
        ::WaitForSingleObject(process, INFINITE);
        Text += "\n(ended: the child did not end by itself)\n";
    }
    ::CloseHandle(pipe);
    Pipe = -1;
    DWORD code = 0;
    if (exited && ::GetExitCodeProcess(process, &code))
        Status = static_cast<int>(code);
    Ended = true;
    return Status;
}

} // namespace varnholt::test
