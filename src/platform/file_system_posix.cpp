// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the file-system services. Only generic POSIX code (plus copy_file_range on
// Linux) belongs here. errno is read in the statement right after the failing call.

#include "platform/file_system.h"

#include "platform/fault_injection.h"
#include "platform/folder_levels.h"
#include "platform/letter_case.h"
#include "platform/posix_io.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace varnholt::platform {
namespace {

using posix::ErrnoCode;
using posix::OpenRetrying;

// The modification time as the packed local date-time: date in the high 16 bits (year - 1980,
// month, day), time in the low 16 bits (hours, minutes, seconds / 2), clamped to the years
// the packed form can hold.
std::int32_t PackedLocalTime(const struct timespec& time) {
    struct tm local {};
    if (localtime_r(&time.tv_sec, &local) == nullptr)
        return -1;
    int year = local.tm_year + 1900;
    if (year < 1980)
        return (1 << 21) | (1 << 16);
    if (year > 2107)
        return static_cast<std::int32_t>((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                         (59u << 5) | 29u);
    std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                         (static_cast<std::uint32_t>(local.tm_mon + 1) << 5) |
                         static_cast<std::uint32_t>(local.tm_mday);
    std::uint32_t clock = (static_cast<std::uint32_t>(local.tm_hour) << 11) |
                          (static_cast<std::uint32_t>(local.tm_min) << 5) |
                          static_cast<std::uint32_t>(local.tm_sec / 2);
    return static_cast<std::int32_t>((date << 16) | clock);
}

using TimeMemo = FolderReader::PackedTimeMemo;

// PackedLocalTime through the memo of a listing: one slot per second, by its low bits.
std::int32_t PackedLocalTime(const struct timespec& time, TimeMemo* memo) {
    if (memo == nullptr)
        return PackedLocalTime(time);
    TimeMemo& slot = memo[static_cast<std::uint64_t>(time.tv_sec) % FolderReader::TimeMemoSize];
    if (!slot.Known || slot.Seconds != time.tv_sec)
        slot = {time.tv_sec, PackedLocalTime(time), true};
    return slot.Packed;
}

void FillEntry(EntryInfo& entry, const struct stat& st, TimeMemo* memo = nullptr) {
    entry.IsFolder = S_ISDIR(st.st_mode);
    entry.Time = PackedLocalTime(st.st_mtim, memo);
    entry.ExactTime = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
                       static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    entry.Size = entry.IsFolder ? 0 : static_cast<std::int64_t>(st.st_size);
    entry.Attr = static_cast<std::int32_t>(st.st_mode);
}

bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool SameEntry(const PathString& first, const PathString& second) {
    struct stat one {};
    struct stat other {};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Opens the path and reads the status of what was opened; on a failure of either nothing
// stays open.
std::error_code OpenWithStatus(const PathString& path, int flags, int& fd, struct stat& st) {
    fd = OpenRetrying(path.c_str(), flags);
    if (fd < 0)
        return ErrnoCode();
    if (::fstat(fd, &st) == 0)
        return {};
    std::error_code error = ErrnoCode();
    ::close(fd);
    fd = -1;
    return error;
}

// What a listing does with one entry of its folder.
enum class Listed { Entry, PassedOver, Failed };

bool IsLinkEntry(int folder, const char* name) {
    struct stat st {};
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// An entry whose status cannot be read: a link that leads nowhere is listed with the reason;
// one removed since the folder was read is passed over.
Listed UnreadableEntry(int folder, const char* name, int error, FollowLinks follow,
                       EntryInfo& entry, std::error_code& failure) {
    if (follow == FollowLinks::Yes && IsLinkEntry(folder, name)) {
        entry = EntryInfo{};
        entry.Name = name;
        entry.IsLink = true;
        entry.LinkError = std::error_code(error, std::generic_category());
        return Listed::Entry;
    }
    if (error == ENOENT)
        return Listed::PassedOver;
    failure = std::error_code(error, std::generic_category());
    return Listed::Failed;
}

// The entry by its status (of what it names, where links are followed, which passes over what
// is neither a file nor a folder).
Listed ReadEntry(int folder, const char* name, unsigned char type, FollowLinks follow,
                 EntryInfo& entry, std::error_code& failure, TimeMemo* memo) {
    struct stat st {};
    int statFlags = follow == FollowLinks::No ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(folder, name, &st, statFlags) != 0) {
        int error = errno;
        return UnreadableEntry(folder, name, error, follow, entry, failure);
    }
    if (follow == FollowLinks::Yes && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return Listed::PassedOver;
    entry.Name = name;
    entry.LinkError.clear();
    FillEntry(entry, st, memo);
    if (follow == FollowLinks::No) {
        entry.IsFolder = S_ISDIR(st.st_mode);
        entry.IsLink = S_ISLNK(st.st_mode);
    } else {
        // The folder tells a link apart for free; only a file system that keeps no entry
        // types costs a second look.
        entry.IsLink = type == DT_LNK || (type == DT_UNKNOWN && IsLinkEntry(folder, name));
    }
    return Listed::Entry;
}

// An open folder of a reader. On Linux its entries come straight from the kernel into a buffer
// of ours: the C library's stream would check the descriptor again, three more calls for each
// of the thousands of folders a walk opens.
struct FolderStream {
    int Fd = -1;
#ifdef __linux__
    std::size_t Next = 0;
    std::size_t End = 0;
    alignas(struct dirent64) char Buffer[32768];
#else
    DIR* Dir = nullptr;
#endif
};

// Takes over the descriptor of an open folder; on a failure it is closed.
std::error_code StartStream(int fd, FolderStream& stream) {
#ifdef __linux__
    stream.Fd = fd;
    return {};
#else
    stream.Dir = ::fdopendir(fd);
    if (stream.Dir == nullptr) {
        std::error_code error = ErrnoCode();
        ::close(fd);
        return error;
    }
    stream.Fd = ::dirfd(stream.Dir);
    return {};
#endif
}

void EndStream(FolderStream& stream) {
#ifdef __linux__
    ::close(stream.Fd);
#else
    ::closedir(stream.Dir);
#endif
}

// The name and type of the next entry; false at the end or on an error, which `error` then
// holds.
bool NextRawEntry(FolderStream& stream, const char*& name, unsigned char& type,
                  std::error_code& error) {
#ifdef __linux__
    if (stream.Next >= stream.End) {
        const ssize_t got = ::getdents64(stream.Fd, stream.Buffer, sizeof stream.Buffer);
        if (got <= 0) {
            if (got < 0)
                error = ErrnoCode();
            return false;
        }
        stream.Next = 0;
        stream.End = static_cast<std::size_t>(got);
    }
    const auto* item = reinterpret_cast<const struct dirent64*>(stream.Buffer + stream.Next);
    stream.Next += item->d_reclen;
#else
    errno = 0;
    const struct dirent* item = ::readdir(stream.Dir);
    if (item == nullptr) {
        if (errno != 0)
            error = ErrnoCode();
        return false;
    }
#endif
    name = item->d_name;
    type = item->d_type;
    return true;
}

} // namespace

// ---- FolderReader ----

FolderReader::~FolderReader() {
    if (Stream == nullptr)
        return;
    auto* stream = static_cast<FolderStream*>(Stream);
    EndStream(*stream);
    delete stream;
}

std::error_code FolderReader::Open(const PathString& folder, FollowLinks follow) {
    Follow = follow;
    int flags = O_RDONLY | O_DIRECTORY | (follow == FollowLinks::No ? O_NOFOLLOW : 0);
    struct stat st {};
    int fd = -1;
    if (std::error_code error = OpenWithStatus(folder, flags, fd, st))
        return error;
    Self = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    // Not value-initialised: the buffer is written before it is read.
    auto stream = std::make_unique_for_overwrite<FolderStream>();
    if (std::error_code error = StartStream(fd, *stream))
        return error;
    Stream = stream.release();
    return {};
}

bool FolderReader::Next(EntryInfo& entry) {
    if (Stream == nullptr)
        return false;
    auto& stream = *static_cast<FolderStream*>(Stream);
    const char* name = nullptr;
    unsigned char type = DT_UNKNOWN;
    while (NextRawEntry(stream, name, type, LastError)) {
        if (IsDotName(name))
            continue;
        if (Follow == FollowLinks::No && type != DT_UNKNOWN) {
            // Removal needs only the kind of entry, which the folder itself tells.
            entry = EntryInfo{};
            entry.Name = name;
            entry.IsFolder = type == DT_DIR;
            entry.IsLink = type == DT_LNK;
            return true;
        }
        Listed listed = ReadEntry(stream.Fd, name, type, Follow, entry, LastError, Times);
        if (listed != Listed::PassedOver)
            return listed == Listed::Entry;
    }
    return false;
}

// ---- File ----

std::error_code File::OpenForReading(const PathString& path) {
    Close();
    if (std::error_code fault = CheckFault(FaultPoint::Open))
        return fault;
    // O_NONBLOCK: should a FIFO have taken the file's place, the open must not hang.
    struct stat st {};
    int fd = -1;
    if (std::error_code error = OpenWithStatus(path, O_RDONLY | O_NONBLOCK, fd, st))
        return error;
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::make_error_code(S_ISDIR(st.st_mode) ? std::errc::is_a_directory
                                                        : std::errc::invalid_argument);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Handle = fd;
    return {};
}

std::error_code File::Create(const PathString& path, Existing existing) {
    Close();
    if (std::error_code fault = CheckFault(FaultPoint::Create))
        return fault;
    int flags = O_WRONLY | O_CREAT | (existing == Existing::Exclusive ? O_EXCL : O_TRUNC);
    int fd = OpenRetrying(path.c_str(), flags, 0600);
    if (fd < 0)
        return ErrnoCode();
    Handle = fd;
    Written = true;
    return {};
}

std::error_code File::Size(std::int64_t& size) const {
    struct stat st {};
    if (::fstat(static_cast<int>(Handle), &st) != 0)
        return ErrnoCode();
    size = st.st_size;
    return {};
}

std::error_code File::Read(void* buffer, std::size_t n, std::size_t& got) {
    got = 0;
    if (std::error_code fault = CheckFault(FaultPoint::Read))
        return fault;
    ssize_t count;
    do {
        count = ::read(static_cast<int>(Handle), buffer, n);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return ErrnoCode();
    got = static_cast<std::size_t>(count);
    return {};
}

std::error_code File::Write(const void* buffer, std::size_t n) {
    if (std::error_code fault = CheckFault(FaultPoint::Write))
        return fault;
    return posix::WriteAll(static_cast<int>(Handle), buffer, n);
}

std::error_code File::CopyFrom(File& source, std::size_t n, std::size_t& copied) {
    copied = 0;
    if (std::error_code fault = CheckFault(FaultPoint::Read))
        return fault;
    if (std::error_code fault = CheckFault(FaultPoint::Write))
        return fault;
#ifdef __linux__
    ssize_t count;
    do {
        count = ::copy_file_range(static_cast<int>(source.Handle), nullptr,
                                  static_cast<int>(Handle), nullptr, n, 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        int error = errno;
        if (error == ENOSYS || error == EXDEV || error == EOPNOTSUPP || error == EINVAL)
            return std::make_error_code(std::errc::not_supported);
        return std::error_code(error, std::generic_category());
    }
    copied = static_cast<std::size_t>(count);
    return {};
#else
    (void)source;
    (void)n;
    return std::make_error_code(std::errc::not_supported);
#endif
}

std::error_code File::Version(FileVersion& version) const {
    struct stat st {};
    if (::fstat(static_cast<int>(Handle), &st) != 0)
        return ErrnoCode();
    version.Size = st.st_size;
    version.Modified =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    version.Allocated = static_cast<std::int64_t>(st.st_blocks) * 512;
    return {};
}

FileVersion EarlierBy(const FileVersion& version, std::int64_t seconds) {
    FileVersion earlier = version;
    earlier.Modified -= seconds * 1'000'000'000;
    return earlier;
}

std::error_code File::NextData(std::int64_t offset, std::int64_t& start, std::int64_t& end) const {
    int fd = static_cast<int>(Handle);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ErrnoCode();
    start = st.st_size;
    end = st.st_size;
    if (offset >= st.st_size)
        return {};
    off_t data = ::lseek(fd, offset, SEEK_DATA);
    if (data < 0) {
        if (errno == ENXIO)
            return {}; // only a hole up to the end
        if (errno != EINVAL)
            return ErrnoCode();
        start = offset; // no way to tell holes: all is data
        return {};
    }
    off_t hole = ::lseek(fd, data, SEEK_HOLE);
    if (hole < 0)
        return ErrnoCode();
    start = data;
    end = hole;
    return {};
}

std::error_code File::Seek(std::int64_t offset) {
    if (::lseek(static_cast<int>(Handle), offset, SEEK_SET) < 0)
        return ErrnoCode();
    return {};
}

std::error_code File::SetSize(std::int64_t size) {
    if (::ftruncate(static_cast<int>(Handle), size) != 0)
        return ErrnoCode();
    return {};
}

namespace {

// The modification time of the version for futimens and utimensat. The access time is set too,
// to the same: exfat-fuse takes an access time left as it is (UTIME_OMIT) for the current time
// and sets that as the modification time as well, so that every backup there would look
// changed at the next run.
struct ModifiedTimes {
    explicit ModifiedTimes(const FileVersion& version) {
        struct timespec modified = {};
        modified.tv_sec = static_cast<time_t>(version.Modified / 1'000'000'000);
        modified.tv_nsec = static_cast<long>(version.Modified % 1'000'000'000);
        if (modified.tv_nsec < 0) { // before 1970
            modified.tv_nsec += 1'000'000'000;
            --modified.tv_sec;
        }
        Times[0] = modified;
        Times[1] = modified;
    }
    struct timespec Times[2];
};

} // namespace

std::error_code File::SetModified(const FileVersion& version) {
    ModifiedTimes times(version);
    if (::futimens(static_cast<int>(Handle), times.Times) != 0)
        return ErrnoCode();
    return {};
}

std::error_code SetModifiedAfterWriteBack(const PathString& path, const FileVersion& version,
                                          const FileVersion& setOnOpen) {
    // The file shows the time set on the open file, within a step, until the write-back lands.
    constexpr std::int64_t Near = 3'000'000'000;
    for (int look = 0; look < 200; ++look) {
        posix::FreshStatus status;
        if (std::error_code error = posix::ReadFreshStatus(path.c_str(), status))
            return error;
        const std::int64_t shown = status.Seconds * 1'000'000'000 + status.Nanoseconds;
        if (shown - setOnOpen.Modified > Near || setOnOpen.Modified - shown > Near)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ModifiedTimes times(version);
    if (::utimensat(AT_FDCWD, path.c_str(), times.Times, 0) != 0)
        return ErrnoCode();
    return {};
}

std::error_code File::Flush() {
    if (std::error_code fault = Written ? CheckFault(FaultPoint::Close) : std::error_code())
        return fault;
    if (::fdatasync(static_cast<int>(Handle)) != 0 && errno != EINVAL && errno != EROFS)
        return ErrnoCode();
    return {};
}

std::error_code File::Close() {
    if (Handle < 0)
        return {};
    int fd = static_cast<int>(Handle);
    Handle = -1;
    std::error_code fault = Written ? CheckFault(FaultPoint::Close) : std::error_code();
    Written = false;
    // Never retried on EINTR: the descriptor is gone either way.
    if (::close(fd) != 0 && errno != EINTR && !fault)
        return ErrnoCode();
    return fault;
}

// ---- Paths ----

std::error_code GetAttributes(const PathString& path, std::int32_t& attr) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return ErrnoCode();
    attr = static_cast<std::int32_t>(st.st_mode);
    return {};
}

std::error_code SetAttributes(const PathString& path, std::int32_t attr) {
    if (::chmod(path.c_str(), static_cast<mode_t>(attr) & 07777) != 0)
        return ErrnoCode();
    return {};
}

bool IsReadOnly(std::int32_t attr) {
    return (attr & S_IWUSR) == 0;
}

std::int32_t WritableAttributes(std::int32_t attr) {
    return attr | S_IWUSR;
}

std::int32_t ComparedAttributes(std::int32_t attr) {
    return attr & 07777;
}

std::error_code MakeWritable(const PathString& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return ErrnoCode();
    if (S_ISLNK(st.st_mode))
        return {};
    mode_t wanted = S_ISDIR(st.st_mode) ? S_IRWXU : S_IWUSR;
    if ((st.st_mode & wanted) == wanted)
        return {};
    if (::chmod(path.c_str(), (st.st_mode & 07777) | wanted) != 0)
        return ErrnoCode();
    return {};
}

FailureKind KindOf(std::error_code error) {
    if (error.category() != std::generic_category() && error.category() != std::system_category())
        return FailureKind::Other;
    switch (error.value()) {
    case ENOENT:
    case ENOTDIR:
        return FailureKind::NotFound;
    case ENAMETOOLONG:
        return FailureKind::NameTooLong;
    case ENOSPC:
    case EDQUOT:
        return FailureKind::NoSpace;
    default:
        return FailureKind::Other;
    }
}

bool FolderExists(const PathString& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EntryExists(const PathString& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsLink(const PathString& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::error_code CreateFolder(const PathString& path) {
    if (::mkdir(path.c_str(), 0777) != 0)
        return ErrnoCode();
    return {};
}

std::error_code CreateFolderPath(const PathString& path) {
    return detail::CreateMissingLevels(path, WithoutTrailingSeparators(path), ParentPath);
}

std::error_code DeleteFile(const PathString& path) {
    if (::unlink(path.c_str()) != 0)
        return ErrnoCode();
    return {};
}

std::error_code RemoveFolder(const PathString& path) {
    if (::rmdir(path.c_str()) != 0)
        return ErrnoCode();
    return {};
}

std::error_code ReplaceFile(const PathString& from, const PathString& to) {
    if (std::error_code fault = CheckFault(FaultPoint::Replace))
        return fault;
    if (::rename(from.c_str(), to.c_str()) != 0)
        return ErrnoCode();
    return {};
}

std::error_code RenameEntry(const PathString& from, const PathString& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return ErrnoCode();
    return {};
}

std::error_code MoveEntry(const PathString& from, const PathString& to) {
    // rename(2) would replace what stands at the new path; a move must never lose a file.
    if (EntryExists(to))
        return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return ErrnoCode();
    return {};
}

std::error_code DescribeEntry(const PathString& path, EntryInfo& entry) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return ErrnoCode();
    entry = EntryInfo{};
    PathString bare = WithoutTrailingSeparators(path);
    entry.Name = bare.substr(bare.find_last_of('/') + 1);
    FillEntry(entry, st);
    entry.IsLink = IsLink(path);
    return {};
}

std::error_code HideEntry(const PathString&) {
    return {};
}

PathString AbsolutePath(const PathString& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().native();
}

PathString RealPath(const PathString& path) {
    PathString folder = WithoutTrailingSeparators(AbsolutePath(path));
    PathString rest;
    for (;;) {
        if (char* real = ::realpath(folder.c_str(), nullptr)) {
            PathString resolved(real);
            std::free(real);
            if (!rest.empty())
                resolved = JoinPath(resolved, rest);
            return resolved;
        }
        PathString parent = ParentPath(folder);
        if (parent == folder)
            return WithoutTrailingSeparators(AbsolutePath(path));
        PathString name = folder.substr(parent == "/" ? 1 : parent.size() + 1);
        rest = rest.empty() ? name : name + "/" + rest;
        folder = parent;
    }
}

bool FolderIgnoresCase(const PathString& path) {
    PathString folder = WithoutTrailingSeparators(AbsolutePath(path));
    while (!FolderExists(folder)) {
        PathString parent = ParentPath(folder);
        if (parent == folder)
            return false;
        folder = parent;
    }
    // A name is looked up in the folder above it, so each level going up asks the file system
    // that holds that level; the nearest one decides, as the one most likely to be the
    // path's own.
    for (std::size_t end = folder.size(); end > 0;) {
        std::size_t slash = folder.rfind('/', end - 1);
        std::size_t begin = slash == PathString::npos ? 0 : slash + 1;
        PathString level = folder.substr(0, end);
        PathString flipped = level;
        if (FlipLetterCase(flipped, begin, end))
            return SameEntry(level, flipped);
        if (slash == PathString::npos)
            break;
        end = slash;
    }
    return false;
}

} // namespace varnholt::platform
