// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include "platform/win32_text.h"

#include <atomic>
#include <stdexcept>

namespace varnholt::test {
namespace {

using platform::Widen;

// 100 ns steps from 1601 to 1970.
constexpr std::int64_t UnixEpochInFileTime = 116444736000000000;

void SetTimes(const std::string& path, std::int64_t seconds, long nanoseconds, DWORD flags) {
    // There are 10000000 steps per second. For example, 1 s and 250 ns give 10000002 steps plus
    // the epoch offset, and the 50 ns below a step are lost.
    std::int64_t steps = seconds * 10000000 + nanoseconds / 100 + UnixEpochInFileTime;
    // FILETIME holds the low and the high 32 bits separately.
    FILETIME time{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder. FILE_FLAG_OPEN_REPARSE_POINT, passed
    // by SetModified, opens a link itself.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    // The creation time is left as it is, while access and write times are both set. The handle is
    // closed whether or not the set succeeded.
    bool set = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, &time, &time);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!set)
        throw std::runtime_error("cannot set time of " + path);
}

} // namespace

TempFolder::TempFolder() {
    // The process-wide atomic counter gives concurrent constructions different names. The process
    // id keeps names from separate test processes apart.
    static std::atomic<unsigned> made{0};
    stdfs::path base = stdfs::temp_directory_path();
    // A name that already exists makes CreateDirectoryW fail, and the next number is tried, up to
    // 1000 times.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        stdfs::path folder = base / ("varnholt-test-" + std::to_string(::GetCurrentProcessId()) +
                                     "-" + std::to_string(made++));
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            Root = platform::Narrow(folder.native());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    // Errors go to error_code, so the destructor never throws.
    std::error_code error;
    // Read-only entries refuse deletion: their attributes go first.
    for (auto it = stdfs::recursive_directory_iterator(Widen(Root), error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    stdfs::remove_all(Widen(Root), error);
}

void SetModified(const std::string& path, std::int64_t seconds) {
    SetTimes(path, seconds, 0, FILE_FLAG_OPEN_REPARSE_POINT);
}

void SetModifiedExactly(const std::string& path, std::int64_t seconds, long nanoseconds) {
    SetTimes(path, seconds, nanoseconds, 0);
}

std::int64_t ModifiedNs(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data))
        throw std::runtime_error("cannot read the time of " + path);
    std::int64_t steps = static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                         data.ftLastWriteTime.dwLowDateTime;
    // This reverses SetTimes. Whole 100 ns steps times 100 mean the result is always a multiple of
    // 100.
    return (steps - UnixEpochInFileTime) * 100;
}

} // namespace varnholt::test
