// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Windows bodies share: paths and texts cross the Win32 calls as UTF-16, while the
// rest of the program holds them as UTF-8; and the error of the last call as an error code.
// Included by *_win32.cpp files only.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>

namespace varnholt::platform {

inline std::wstring Widen(std::string_view text) {
    if (text.empty())
        return {};
    int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

inline std::string Narrow(std::wstring_view text) {
    if (text.empty())
        return {};
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

// One word of a command line as the C runtime of the started program splits it again: in
// quotes where it must be, a run of backslashes doubled where a quote or the closing quote
// follows it.
inline std::wstring CommandLineWord(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The error of the Win32 call just made: read it in the very next statement.
inline std::error_code LastError() {
    return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

} // namespace varnholt::platform
