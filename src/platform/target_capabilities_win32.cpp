// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the target probe. GetLastError is read in the statement right after the
// failing call.

#include "platform/target_capabilities.h"

#include "platform/win32_io.h"

#include <cwchar>
#include <string>

namespace varnholt::platform {
namespace {

// Two sets of the attributes a copy sets that differ in every one: an attribute the target
// keeps reads back as set in both tries, one it shows alike for every file (the archive bit
// on many NAS shares) fails one of them.
constexpr DWORD ProbedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD FirstAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD SecondAttributes = ProbedAttributes & ~FirstAttributes;

std::error_code SetProbeAttributes(HANDLE file, DWORD attributes, DWORD& kept) {
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = attributes;
    if (!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic))
        return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info))
        return LastError();
    kept = info.dwFileAttributes & ProbedAttributes;
    return {};
}

std::error_code SetTime(HANDLE file, UtcTime time, UtcTime& kept) {
    FILETIME written = win32::FileTimeOf(time);
    if (!::SetFileTime(file, nullptr, nullptr, &written))
        return LastError();
    FILETIME back{};
    if (!::GetFileTime(file, nullptr, nullptr, &back))
        return LastError();
    kept = win32::ExactTimeOf(back);
    return {};
}

// FAT (not exFAT) keeps local times and no file of 4 GiB or more.
bool IsFat(HANDLE file) {
    wchar_t name[MAX_PATH + 1] = {};
    return ::GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, nullptr, name,
                                           MAX_PATH + 1) &&
           std::wcsncmp(name, L"FAT", 3) == 0;
}

std::error_code Probe(HANDLE file, TargetCapabilities& found) {
    // A target that refuses the change keeps no bit a copy could set.
    DWORD first = 0;
    DWORD second = 0;
    DWORD lost = ProbedAttributes;
    if (!SetProbeAttributes(file, FirstAttributes, first) &&
        !SetProbeAttributes(file, SecondAttributes, second))
        lost = (first ^ FirstAttributes) | (second ^ SecondAttributes);
    // "Normal" only says that no other bit is set: where a bit is not kept, neither is it.
    if (lost != 0)
        found.KeptAttributes = ~static_cast<std::int32_t>(lost | FILE_ATTRIBUTE_NORMAL);

    auto setTime = [file](UtcTime time, UtcTime& kept) { return SetTime(file, time, kept); };
    if (std::error_code error = ProbeTimes(setTime, found))
        return error;

    // The listing takes names that differ only in letter case for one name, as Windows does.
    found.IgnoresCase = true;
    if (IsFat(file)) {
        found.KeepsLocalTimes = true;
        found.LargestFile = 0xFFFFFFFF;
    }
    return {};
}

} // namespace

std::error_code GuessTargetCapabilities(const PathString&, TargetCapabilities& result) {
    // Not made yet here: the dry run compares as over a target that keeps everything.
    result = TargetCapabilities{};
    return std::make_error_code(std::errc::not_supported);
}

bool OnLocalDisk(const PathString& Folder) {
    std::wstring path = win32::WidePath(Folder);
    std::wstring volume(path.size() + 2, L'\0');
    if (!::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
        return false;
    const UINT type = ::GetDriveTypeW(volume.c_str());
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

std::error_code ProbeTargetCapabilities(const PathString& probeFile, TargetCapabilities& result) {
    result = TargetCapabilities{};
    HANDLE file =
        ::CreateFileW(win32::WidePath(probeFile).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return LastError();
    TargetCapabilities found;
    std::error_code error = Probe(file, found);
    // A read-only file refuses to be deleted: the attributes go first.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if ((!::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) ||
         !::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                       sizeof disposition)) &&
        !error)
        error = LastError();
    ::CloseHandle(file);
    if (!error)
        result = found;
    return error;
}

} // namespace varnholt::platform
