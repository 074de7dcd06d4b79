// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the file-system services. Paths arrive as UTF-8 and cross every call as
// UTF-16; a path long enough to meet the old 260-character limit goes in the "\\?\" form.
// GetLastError is read in the statement right after the failing call.

#include "platform/file_system.h"

#include "platform/fault_injection.h"
#include "platform/folder_levels.h"
#include "platform/win32_io.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

// windows.h names its own DeleteFile and ReplaceFile as macros; ours are meant here.
#undef DeleteFile
#undef ReplaceFile

namespace varnholt::platform {

using win32::WidePath;

namespace {

bool IsWideSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool IsDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::wstring FullPathOf(const std::wstring& path) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full;
}

// Appends the names of a path below its root, resolving "." and ".." as text and dropping
// empty names (doubled or final separators); ".." never climbs above the root.
void AppendNames(std::wstring& result, std::size_t rootLength, std::wstring_view names) {
    std::size_t begin = 0;
    while (begin <= names.size()) {
        std::size_t end = begin;
        while (end < names.size() && !IsWideSeparator(names[end]))
            ++end;
        std::wstring_view name = names.substr(begin, end - begin);
        if (name == L"..") {
            std::size_t slash = result.find_last_of(L'\\');
            result.resize(slash == std::wstring::npos || slash < rootLength ? rootLength : slash);
        } else if (!name.empty() && name != L".") {
            if (result.size() > rootLength)
                result.push_back(L'\\');
            result += name;
        }
        begin = end + 1;
    }
}

FolderIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    std::uint64_t index =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (index != 0 && index != ~std::uint64_t{0})
        return {info.dwVolumeSerialNumber, index};
    // A file server that gives no file numbers: this folder is told from every other one, so
    // that no folder is ever taken for a link back up the tree (a real link back up is then
    // not noticed there).
    static std::atomic<std::uint64_t> unknown{0};
    return {~std::uint64_t{0}, ++unknown};
}

// The last-write time as the packed local date-time, clamped to the years the packed form
// can hold. The local time is that of the current offset from UTC, as Windows lists it.
std::int32_t PackedLocalTime(const FILETIME& time) {
    FILETIME local{};
    SYSTEMTIME parts{};
    if (!::FileTimeToLocalFileTime(&time, &local) || !::FileTimeToSystemTime(&local, &parts))
        return -1;
    // Years outside the packed form are clamped here: not every FileTimeToDosDateTime refuses
    // them (wine's wraps the year around).
    if (parts.wYear < 1980)
        return (1 << 21) | (1 << 16);
    if (parts.wYear > 2107)
        return static_cast<std::int32_t>((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                         (59u << 5) | 29u);
    WORD date = 0;
    WORD clock = 0;
    if (!::FileTimeToDosDateTime(&local, &date, &clock))
        return -1;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(date) << 16) | clock);
}

std::int64_t SizeOf(DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// Symbolic links and junctions (mount points too) name another place; other reparse points,
// such as files kept in the cloud or deduplicated, are the files and folders they seem.
bool IsLinkTag(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag);
}

// Opens an entry for looking at it (and, with FILE_WRITE_ATTRIBUTES, setting its attributes);
// folders too. Without OpenLink a link is followed.
enum class Open { Follow, OpenLink };
HANDLE OpenEntry(const std::wstring& path, DWORD access, Open open) {
    DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (open == Open::OpenLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
}

// What the entry at the path is after links are followed.
std::error_code FollowedInfo(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, Open::Follow);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    std::error_code error;
    if (!::GetFileInformationByHandle(handle, &info))
        error = LastError();
    ::CloseHandle(handle);
    return error;
}

bool HandleIsLink(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           IsLinkTag(tag.FileAttributes, tag.ReparseTag);
}

bool PathIsLink(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return false;
    HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES, Open::OpenLink);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool link = HandleIsLink(handle);
    ::CloseHandle(handle);
    return link;
}

// The attributes SetFileAttributesW takes; the others (folder, compressed, encrypted, link
// and the like) belong to what the entry is and cannot be set this way.
constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                     FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The pieces of one listing: the folder, held open, and its entries read through that very
// handle a buffer at a time, so that what is listed is the folder that was opened even when
// its path names something else meanwhile.
struct Listing {
    HANDLE Folder = INVALID_HANDLE_VALUE;
    PathString Path; // the folder, ending with a separator
    // Records of FILE_ID_BOTH_DIR_INFO, which start on 8-byte boundaries.
    std::vector<LONGLONG> Buffer = std::vector<LONGLONG>(8192);
    std::size_t Offset = 0; // of the next record in Buffer
    bool Filled = false;    // Buffer holds records not handed out yet
    bool Started = false;   // the first read, which starts at the folder's first entry, is done
    bool Ended = false;

    ~Listing() {
        if (Folder != INVALID_HANDLE_VALUE)
            ::CloseHandle(Folder);
    }

    // The next record; null at the end, or on an error, which `error` then tells.
    const FILE_ID_BOTH_DIR_INFO* NextRecord(std::error_code& error) {
        if (!Filled) {
            if (Ended)
                return nullptr;
            auto kind = Started ? FileIdBothDirectoryInfo : FileIdBothDirectoryRestartInfo;
            if (!::GetFileInformationByHandleEx(Folder, kind, Buffer.data(),
                                                static_cast<DWORD>(Buffer.size() * 8))) {
                error = LastError();
                // Only the root of an empty drive lists nothing at all, not even ".".
                if (error.value() == ERROR_NO_MORE_FILES || error.value() == ERROR_FILE_NOT_FOUND)
                    error = {};
                Ended = true;
                return nullptr;
            }
            Started = true;
            Filled = true;
            Offset = 0;
        }
        const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
            reinterpret_cast<const char*>(Buffer.data()) + Offset);
        if (record->NextEntryOffset == 0)
            Filled = false;
        else
            Offset += record->NextEntryOffset;
        return record;
    }
};

FILETIME AsFileTime(LARGE_INTEGER time) {
    FILETIME result{};
    result.dwLowDateTime = time.LowPart;
    result.dwHighDateTime = static_cast<DWORD>(time.HighPart);
    return result;
}

constexpr DWORD HiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A cloud sync client's placeholder fetches its data when it is read, or its content when it
// is opened (values of the Windows SDK, which mingw-w64 does not name).
constexpr DWORD RecallOnOpen = 0x00040000;       // FILE_ATTRIBUTE_RECALL_ON_OPEN
constexpr DWORD RecallOnDataAccess = 0x00400000; // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS

std::error_code ReadRefusal(DWORD attributes) {
    if ((attributes & (RecallOnOpen | RecallOnDataAccess)) != 0)
        return MakeErrorCode(EntryError::CloudOnly);
    return {};
}

bool IsDotName(std::wstring_view name) {
    return name == L"." || name == L"..";
}

// The entry's time, size and attributes, and whether it is a folder, which has no size.
void FillEntry(EntryInfo& entry, bool folder, DWORD attributes, const FILETIME& written,
               std::int64_t size) {
    entry.IsFolder = folder;
    entry.Time = PackedLocalTime(written);
    entry.ExactTime = win32::ExactTimeOf(written);
    entry.Size = folder ? 0 : size;
    entry.Attr = static_cast<std::int32_t>(attributes);
    entry.NotReadable = ReadRefusal(attributes);
}

// A link is described by what it names, as on POSIX; one that leads nowhere (or nowhere this
// user may look) is told apart from no entry at all.
void FillFollowedLink(EntryInfo& entry, const PathString& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (std::error_code error = FollowedInfo(WidePath(path), info)) {
        entry.LinkError = error;
        return;
    }
    FillEntry(entry, (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, info.dwFileAttributes,
              info.ftLastWriteTime, SizeOf(info.nFileSizeHigh, info.nFileSizeLow));
}

} // namespace

// An absolute path goes in the "\\?\" form, which hands the text to the file system as it
// stands: a name ending in a dot or a space, or one such as aux.txt that the plain form takes
// for a device, then names the file of that name, and no length limit applies. As that form
// resolves nothing, "/" becomes "\", and "." and ".." are resolved here as text, without the
// plain form's stripping of final dots and spaces.
std::wstring win32::WidePath(const PathString& path) {
    std::wstring wide = Widen(path);
    bool drive =
        wide.size() >= 3 && IsDriveLetter(wide[0]) && wide[1] == L':' && IsWideSeparator(wide[2]);
    bool share = wide.size() >= 3 && IsWideSeparator(wide[0]) && IsWideSeparator(wide[1]) &&
                 wide[2] != L'?' && wide[2] != L'.';
    if (!drive && !share)
        return wide; // already in a device form, or relative
    std::wstring result;
    std::size_t rest = 0;
    if (drive) {
        result = L"\\\\?\\" + wide.substr(0, 2) + L"\\";
        rest = 3;
    } else {
        // The server and the share are the root; ".." stays below them.
        result = L"\\\\?\\UNC\\";
        std::size_t end = 2;
        for (int part = 0; part < 2; ++part) {
            std::size_t begin = end;
            while (end < wide.size() && !IsWideSeparator(wide[end]))
                ++end;
            result.append(wide, begin, end - begin);
            result.push_back(L'\\');
            if (end < wide.size())
                ++end;
        }
        rest = end;
    }
    AppendNames(result, result.size(), std::wstring_view(wide).substr(rest));
    return result;
}

// ---- FolderReader ----

FolderReader::~FolderReader() {
    delete static_cast<Listing*>(Stream);
}

std::error_code FolderReader::Open(const PathString& folder, FollowLinks follow) {
    delete static_cast<Listing*>(Stream);
    Stream = nullptr;
    Follow = follow;
    LastError = {};
    auto listing = std::make_unique<Listing>();
    std::wstring path = WidePath(folder);
    // Shared for deletion too: a backup reading a folder must not keep its user from renaming
    // or deleting it. The entries are read through this handle, so a rename does not change
    // what is listed.
    DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (follow == FollowLinks::No ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    listing->Folder = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
    if (listing->Folder == INVALID_HANDLE_VALUE)
        return varnholt::platform::LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(listing->Folder, &info))
        return varnholt::platform::LastError();
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return std::make_error_code(std::errc::not_a_directory);
    if (follow == FollowLinks::No && HandleIsLink(listing->Folder))
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    Self = IdentityOf(info);

    listing->Path = folder;
    if (listing->Path.empty() || !IsSeparator(listing->Path.back()))
        listing->Path.push_back(PathSeparator);
    Stream = listing.release();
    return {};
}

bool FolderReader::Next(EntryInfo& entry) {
    auto* listing = static_cast<Listing*>(Stream);
    if (listing == nullptr)
        return false;
    for (;;) {
        const FILE_ID_BOTH_DIR_INFO* record = listing->NextRecord(LastError);
        if (record == nullptr)
            return false;
        std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
        if (IsDotName(name))
            continue;
        DWORD attributes = record->FileAttributes;
        // For a reparse point the folder gives its tag where the size of extended attributes
        // would stand.
        bool link = IsLinkTag(attributes, record->EaSize);
        // The junctions a profile keeps for old programs ("Application Data", "My Documents")
        // are hidden and system, and lead to folders the walk meets anyway, some back up the
        // tree: such a link is not followed.
        if (link && Follow == FollowLinks::Yes && (attributes & HiddenSystem) == HiddenSystem)
            continue;
        entry = EntryInfo{};
        entry.Name = Narrow(name);
        entry.IsLink = link;
        if (link && Follow == FollowLinks::Yes) {
            FillFollowedLink(entry, listing->Path + entry.Name);
            return true;
        }
        // Not following, a link to a folder is no folder: removal takes the link itself.
        FillEntry(entry, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link, attributes,
                  AsFileTime(record->LastWriteTime), record->EndOfFile.QuadPart);
        return true;
    }
}

// ---- File ----

using win32::AsHandle;

std::error_code File::OpenForReading(const PathString& path) {
    Close();
    if (std::error_code fault = CheckFault(FaultPoint::Open))
        return fault;
    // Others may go on reading and writing the file: a file another program holds open is
    // still copied. They may rename or delete it too: a long copy must not keep the user from
    // their own files (the copy goes on reading what it opened).
    HANDLE handle =
        ::CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return std::make_error_code(std::errc::invalid_argument);
    }
    Handle = win32::FromHandle(handle);
    return {};
}

namespace {

// A name longer than a file system takes is refused under several codes (an invalid name, a
// path not found); where the last name of the path is that long, its length is the cause.
std::error_code NameLengthOr(const std::wstring& wide, std::error_code error) {
    std::size_t slash = wide.find_last_of(L"\\/");
    std::size_t name = wide.size() - (slash == std::wstring::npos ? 0 : slash + 1);
    if (name > 255)
        return std::error_code(ERROR_FILENAME_EXCED_RANGE, std::system_category());
    return error;
}

} // namespace

std::error_code File::Create(const PathString& path, Existing existing) {
    Close();
    if (std::error_code fault = CheckFault(FaultPoint::Create))
        return fault;
    // Shared with nobody while it is written. Windows refuses to empty a hidden or system
    // file this way, and a read-only one: the caller decides what to do then.
    std::wstring wide = WidePath(path);
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  existing == Existing::Exclusive ? CREATE_NEW : CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::error_code error = LastError();
        return NameLengthOr(wide, error);
    }
    Handle = win32::FromHandle(handle);
    Written = true;
    return {};
}

std::error_code File::Size(std::int64_t& size) const {
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(AsHandle(Handle), &bytes))
        return LastError();
    size = bytes.QuadPart;
    return {};
}

std::error_code File::Read(void* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    if (std::error_code fault = CheckFault(FaultPoint::Read))
        return fault;
    DWORD count = 0;
    DWORD ask = static_cast<DWORD>(std::min<std::size_t>(n, std::size_t{1} << 30));
    if (!::ReadFile(AsHandle(Handle), buffer, ask, &count, nullptr))
        return LastError();
    got = count;
    return {};
}

std::error_code File::Write(const void* buffer, std::size_t n) {
    if (std::error_code fault = CheckFault(FaultPoint::Write))
        return fault;
    return win32::WriteAll(AsHandle(Handle), buffer, n);
}

std::error_code File::CopyFrom(File&, std::size_t, std::size_t& copied) {
    // Win32 has no copy between two open handles: the chunks go through the buffer. No byte
    // moves here, so no injected fault is spent either.
    copied = 0;
    return std::make_error_code(std::errc::not_supported);
}

std::error_code File::Version(FileVersion& version) const {
    FILETIME written{};
    if (std::error_code error = Size(version.Size))
        return error;
    if (!::GetFileTime(AsHandle(Handle), nullptr, nullptr, &written))
        return LastError();
    version.Modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime);
    // Holes are not looked for here: a sparse file is copied whole.
    version.Allocated = version.Size;
    return {};
}

FileVersion EarlierBy(const FileVersion& version, std::int64_t seconds) {
    FileVersion earlier = version; // a FILETIME counts steps of 100 ns
    earlier.Modified -= seconds * 10'000'000;
    return earlier;
}

std::error_code File::NextData(std::int64_t offset, std::int64_t& start, std::int64_t& end) const {
    std::int64_t size = 0;
    if (std::error_code error = Size(size))
        return error;
    start = offset < size ? offset : size;
    end = size;
    return {};
}

std::error_code File::Seek(std::int64_t offset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    if (!::SetFilePointerEx(AsHandle(Handle), distance, nullptr, FILE_BEGIN))
        return LastError();
    return {};
}

std::error_code File::SetSize(std::int64_t size) {
    if (std::error_code error = Seek(size))
        return error;
    if (!::SetEndOfFile(AsHandle(Handle)))
        return LastError();
    return {};
}

namespace {

FILETIME FileTimeOfVersion(const FileVersion& version) {
    FILETIME written{};
    written.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(version.Modified));
    written.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(version.Modified) >> 32);
    return written;
}

} // namespace

std::error_code File::SetModified(const FileVersion& version) {
    FILETIME written = FileTimeOfVersion(version);
    if (!::SetFileTime(AsHandle(Handle), nullptr, nullptr, &written))
        return LastError();
    return {};
}

// Windows keeps a time set on an open file: the probe never asks for this there, and it sets
// the time by path alone.
std::error_code SetModifiedAfterWriteBack(const PathString& path, const FileVersion& version,
                                          const FileVersion& /*setOnOpen*/) {
    HANDLE handle = OpenEntry(WidePath(path), FILE_WRITE_ATTRIBUTES, Open::Follow);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    FILETIME written = FileTimeOfVersion(version);
    std::error_code error;
    if (!::SetFileTime(handle, nullptr, nullptr, &written))
        error = LastError();
    ::CloseHandle(handle);
    return error;
}

std::error_code File::Flush() {
    if (std::error_code fault = Written ? CheckFault(FaultPoint::Close) : std::error_code())
        return fault;
    if (!::FlushFileBuffers(AsHandle(Handle)))
        return LastError();
    return {};
}

std::error_code File::Close() {
    if (Handle < 0)
        return {};
    HANDLE handle = AsHandle(Handle);
    Handle = -1;
    std::error_code fault = Written ? CheckFault(FaultPoint::Close) : std::error_code();
    Written = false;
    if (!::CloseHandle(handle) && !fault)
        return LastError();
    return fault;
}

// ---- Paths ----

std::error_code GetAttributes(const PathString& path, std::int32_t& attr) {
    std::wstring wide = WidePath(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && PathIsLink(wide)) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (std::error_code error = FollowedInfo(wide, info))
            return error;
        attributes = info.dwFileAttributes;
    }
    attr = static_cast<std::int32_t>(attributes);
    return {};
}

std::error_code SetAttributes(const PathString& path, std::int32_t attr) {
    std::wstring wide = WidePath(path);
    DWORD attributes = static_cast<DWORD>(attr) & SettableAttributes;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    if (!PathIsLink(wide)) {
        if (!::SetFileAttributesW(wide.c_str(), attributes))
            return LastError();
        return {};
    }
    // SetFileAttributesW would change the link; what it names is meant.
    HANDLE handle = OpenEntry(wide, FILE_WRITE_ATTRIBUTES, Open::Follow);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    FILE_BASIC_INFO basic{}; // times of 0 stay as they are
    basic.FileAttributes = attributes;
    std::error_code error;
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic))
        error = LastError();
    ::CloseHandle(handle);
    return error;
}

bool IsReadOnly(std::int32_t attr) {
    return (attr & FILE_ATTRIBUTE_READONLY) != 0;
}

std::int32_t WritableAttributes(std::int32_t) {
    // Archive alone: clears read-only, and hidden and system with it, which would still make
    // Windows refuse to write the file anew.
    return FILE_ATTRIBUTE_ARCHIVE;
}

std::int32_t ComparedAttributes(std::int32_t attr) {
    return attr & 0xFF;
}

std::error_code MakeWritable(const PathString& path) {
    std::wstring wide = WidePath(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0 || PathIsLink(wide))
        return {};
    if (!::SetFileAttributesW(wide.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}))
        return LastError();
    return {};
}

FailureKind KindOf(std::error_code error) {
    if (error.category() == std::generic_category()) {
        // Errors made by this layer itself (and the fault seam) are POSIX numbers.
        if (error == std::errc::no_such_file_or_directory)
            return FailureKind::NotFound;
        if (error == std::errc::filename_too_long)
            return FailureKind::NameTooLong;
        if (error == std::errc::no_space_on_device)
            return FailureKind::NoSpace;
        return FailureKind::Other;
    }
    switch (static_cast<DWORD>(error.value())) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FailureKind::NotFound;
    case ERROR_FILENAME_EXCED_RANGE:
        return FailureKind::NameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FailureKind::NoSpace;
    default:
        return FailureKind::Other;
    }
}

bool FolderExists(const PathString& path) {
    std::wstring wide = WidePath(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    BY_HANDLE_FILE_INFORMATION info{};
    return !FollowedInfo(wide, info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EntryExists(const PathString& path) {
    if (::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // An entry this user may not look at, or one held open without sharing, is still there.
    DWORD error = ::GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

bool IsLink(const PathString& path) {
    return PathIsLink(WidePath(path));
}

std::error_code CreateFolder(const PathString& path) {
    if (!::CreateDirectoryW(WidePath(path).c_str(), nullptr))
        return LastError();
    return {};
}

std::error_code CreateFolderPath(const PathString& path) {
    return detail::CreateMissingLevels(path, WithoutTrailingSeparators(path), ParentPath);
}

std::error_code DeleteFile(const PathString& path) {
    std::wstring wide = WidePath(path);
    if (::DeleteFileW(wide.c_str()))
        return {};
    std::error_code error = LastError();
    // A link to a folder is removed as a folder; only the link goes, never what it names.
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        PathIsLink(wide)) {
        if (!::RemoveDirectoryW(wide.c_str()))
            return LastError();
        return {};
    }
    return error;
}

std::error_code RemoveFolder(const PathString& path) {
    if (!::RemoveDirectoryW(WidePath(path).c_str()))
        return LastError();
    return {};
}

std::error_code ReplaceFile(const PathString& from, const PathString& to) {
    if (std::error_code fault = CheckFault(FaultPoint::Replace))
        return fault;
    // Refused when the old file is read-only; the caller decides what to do then.
    std::wstring wideTo = WidePath(to);
    if (!::MoveFileExW(WidePath(from).c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::error_code error = LastError();
        return NameLengthOr(wideTo, error);
    }
    return {};
}

std::error_code RenameEntry(const PathString& from, const PathString& to) {
    if (!::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0))
        return LastError();
    return {};
}

std::error_code MoveEntry(const PathString& from, const PathString& to) {
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails (ERROR_NOT_SAME_DEVICE)
    // instead of turning into a copy; without MOVEFILE_REPLACE_EXISTING nothing is replaced.
    std::wstring wideTo = WidePath(to);
    if (!::MoveFileExW(WidePath(from).c_str(), wideTo.c_str(), 0)) {
        std::error_code error = LastError();
        return NameLengthOr(wideTo, error);
    }
    return {};
}

std::error_code DescribeEntry(const PathString& path, EntryInfo& entry) {
    std::wstring wide = WidePath(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (std::error_code error = FollowedInfo(wide, info))
        return error;
    entry = EntryInfo{};
    PathString bare = WithoutTrailingSeparators(path);
    entry.Name = bare.substr(bare.find_last_of("\\/") + 1);
    entry.IsFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.IsLink = PathIsLink(wide);
    entry.Time = PackedLocalTime(info.ftLastWriteTime);
    entry.ExactTime = win32::ExactTimeOf(info.ftLastWriteTime);
    entry.Size = entry.IsFolder ? 0 : SizeOf(info.nFileSizeHigh, info.nFileSizeLow);
    entry.Attr = static_cast<std::int32_t>(info.dwFileAttributes);
    entry.NotReadable = ReadRefusal(info.dwFileAttributes);
    return {};
}

std::error_code HideEntry(const PathString& path) {
    std::wstring wide = WidePath(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return LastError();
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
        return {};
    if (!::SetFileAttributesW(wide.c_str(),
                              (attributes & SettableAttributes) | FILE_ATTRIBUTE_HIDDEN))
        return LastError();
    return {};
}

PathString AbsolutePath(const PathString& path) {
    std::wstring wide = Widen(path);
    if (wide.empty())
        return path;
    std::wstring full = FullPathOf(wide);
    return full == wide ? path : Narrow(full);
}

PathString RealPath(const PathString& path) {
    // The nearest level that exists is asked where it really is; the levels below it are kept.
    PathString folder = WithoutTrailingSeparators(AbsolutePath(path));
    PathString rest;
    for (;;) {
        HANDLE handle = OpenEntry(WidePath(folder), FILE_READ_ATTRIBUTES, Open::Follow);
        if (handle != INVALID_HANDLE_VALUE) {
            std::wstring real(32768, L'\0');
            DWORD length =
                ::GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            ::CloseHandle(handle);
            if (length == 0 || length >= real.size())
                return WithoutTrailingSeparators(AbsolutePath(path));
            real.resize(length);
            if (real.starts_with(L"\\\\?\\UNC\\"))
                real = L"\\\\" + real.substr(8);
            else if (real.starts_with(L"\\\\?\\"))
                real = real.substr(4);
            PathString resolved = Narrow(real);
            if (!rest.empty())
                resolved = WithoutTrailingSeparators(resolved) + "\\" + rest;
            return resolved;
        }
        PathString parent = ParentPath(folder);
        if (parent == folder || parent.empty())
            return WithoutTrailingSeparators(AbsolutePath(path));
        std::size_t cut = parent.size() + (IsSeparator(parent.back()) ? 0 : 1);
        PathString name = folder.substr(cut);
        rest = rest.empty() ? name : name + "\\" + rest;
        folder = parent;
    }
}

bool FolderIgnoresCase(const PathString&) {
    return true;
}

} // namespace varnholt::platform
