// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of starting another program: CreateProcessW with a command line quoted so that
// the program's C runtime splits it back into exactly the words given.

#include "platform/child_process.h"

#include "platform/win32_text.h"

namespace varnholt::platform {
namespace {

// This process's environment block with the variables added or replaced.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& added) {
    std::wstring block;
    // Added variables go first, each ended by its own NUL.
    for (const auto& [name, value] : added)
        block += Widen(name) + L"=" + Widen(value) + L'\0';
    if (wchar_t* strings = ::GetEnvironmentStringsW()) {
        // The system block is a run of NUL-ended entries that ends with an empty one.
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring text(entry);
            bool replaced = false;
            // Names are compared without case, as Windows treats them, and with the '=' included,
            // so adding "PATH" does not drop "PATHEXT".
            for (const auto& [name, value] : added)
                replaced = replaced ||
                           _wcsnicmp(text.c_str(), Widen(name + "=").c_str(), name.size() + 1) == 0;
            if (!replaced)
                block += text + L'\0';
        }
        ::FreeEnvironmentStringsW(strings);
    }
    // The extra NUL after the last entry's own ends the block.
    return block + L'\0';
}

} // namespace

std::error_code RunProgram(const std::vector<std::string>& words,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           int& exitStatus) {
    if (words.empty())
        return std::make_error_code(std::errc::invalid_argument);
    std::wstring commandLine;
    // Each word is quoted on its own and the words are joined by single spaces.
    for (const std::string& word : words)
        commandLine += (commandLine.empty() ? L"" : L" ") + CommandLineWord(Widen(word));
    std::wstring block = EnvironmentBlock(environment);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // With no application name the first word names the program; CreateProcessW may write into the
    // command line, hence data(). The block is wide text, hence CREATE_UNICODE_ENVIRONMENT.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                          &startup, &process))
        return LastError();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // The code is passed on as it is: unlike POSIX, nothing is added for a forced end.
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    exitStatus = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

} // namespace varnholt::platform
