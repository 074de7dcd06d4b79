// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the logon start: a string value of the user's Run key, which the shell reads
// at logon. Its data is the program's path and the arguments, without quotes, as the program
// has always written it.

#include "platform/autostart.h"

#include "platform/win32_text.h"

#include <vector>

namespace varnholt::platform {
namespace {

constexpr const wchar_t* RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::error_code RegistryError(LSTATUS status) {
    return std::error_code(static_cast<int>(status), std::system_category());
}

class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (Handle != nullptr)
            ::RegCloseKey(Handle);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    // The Run key, made first when it is missing (a failure to make it is the error), then
    // opened without making it.
    std::error_code Open(REGSAM access) {
        if (std::error_code error = CreateAutostartFolder())
            return error;
        return RegistryError(::RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, access, &Handle));
    }
    HKEY Handle = nullptr;
};

} // namespace

PathString AutostartFolder() {
    return "HKEY_CURRENT_USER\\" + Narrow(RunKey);
}

std::error_code CreateAutostartFolder() {
    HKEY key = nullptr;
    LSTATUS status = ::RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                       nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return RegistryError(status);
    ::RegCloseKey(key);
    return {};
}

std::error_code ReadAutostartValue(const std::string& name, std::string& value) {
    value.clear();
    OpenKey key;
    if (std::error_code error = key.Open(KEY_QUERY_VALUE))
        return error;
    std::wstring valueName = Widen(name);
    // The value may grow between the two calls: ask again with the size the second one says.
    std::vector<wchar_t> data(MAX_PATH);
    for (;;) {
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        LSTATUS status = ::RegQueryValueExW(key.Handle, valueName.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(data.data()), &bytes);
        if (status == ERROR_FILE_NOT_FOUND)
            return {};
        if (status == ERROR_MORE_DATA) {
            data.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return RegistryError(status);
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return RegistryError(ERROR_UNSUPPORTED_TYPE);
        // The stored text may or may not carry its terminator.
        std::wstring_view text(data.data(), bytes / sizeof(wchar_t));
        value = Narrow(text.substr(0, text.find(L'\0')));
        return {};
    }
}

std::error_code WriteAutostartValue(const std::string& name, const std::string& program,
                                    const std::string& arguments) {
    OpenKey key;
    if (std::error_code error = key.Open(KEY_SET_VALUE))
        return error;
    std::wstring data = Widen(arguments.empty() ? program : program + " " + arguments);
    return RegistryError(::RegSetValueExW(key.Handle, Widen(name).c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(data.c_str()),
                                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))));
}

std::error_code RemoveAutostartValue(const std::string& name) {
    OpenKey key;
    if (std::error_code error = key.Open(KEY_SET_VALUE))
        return error;
    const LSTATUS status = ::RegDeleteValueW(key.Handle, Widen(name).c_str());
    return status == ERROR_FILE_NOT_FOUND ? std::error_code() : RegistryError(status);
}

} // namespace varnholt::platform
