// POSIX body of the target probe. errno is read in the statement right after the failing call.

#include "platform/target_capabilities.h"

#include "platform/letter_case.h"
#include "platform/posix_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace varnholt::platform {
namespace {

using posix::ErrnoCode;

// Two sets of permission bits that differ in every bit: a bit the file system keeps reads
// back as set in both tries, one it shows alike for every file fails one of them.
constexpr mode_t FirstModes = 05620;
constexpr mode_t SecondModes = 07777 & ~FirstModes;

std::error_code SetModes(int fd, mode_t modes, mode_t& kept) {
    if (::fchmod(fd, modes) != 0)
        return ErrnoCode();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ErrnoCode();
    kept = st.st_mode & 07777;
    return {};
}

// Sets both times, as a copy does: exfat-fuse takes a time that is left as it is (UTIME_OMIT)
// for the current time and sets that.
std::error_code SetTime(int fd, UtcTime time, UtcTime& kept) {
    struct timespec given = {static_cast<time_t>(time.Seconds), time.Nanoseconds};
    struct timespec times[2] = {given, given};
    if (::futimens(fd, times) != 0)
        return ErrnoCode();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ErrnoCode();
    kept = {static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    return {};
}

// True when the probe file's name in the other letter case finds a file. The name is new and
// random, so what it finds is the probe file itself. (Comparing inode numbers would not do:
// a FUSE file system numbers each name it is asked for anew.)
bool FindsOtherCase(const PathString& probeFile) {
    PathString flipped = probeFile;
    std::size_t slash = flipped.find_last_of('/');
    if (!FlipLetterCase(flipped, slash == PathString::npos ? 0 : slash + 1, flipped.size()))
        return false;
    struct stat st {};
    return ::stat(flipped.c_str(), &st) == 0;
}

#ifdef __linux__
constexpr long FatMagic = 0x4d44; // MSDOS_SUPER_MAGIC, vfat and msdos alike
#endif

// FAT holds no file of 4 GiB or more; no other file system tells its limit.
std::int64_t LargestFileOf(int fd) {
#ifdef __linux__
    struct statfs fs {};
    if (::fstatfs(fd, &fs) == 0 && fs.f_type == FatMagic)
        return 0xFFFFFFFF;
#else
    (void)fd;
#endif
    return 0;
}

std::error_code Probe(int fd, const PathString& probeFile, TargetCapabilities& found) {
    // A file system that refuses the change (exFAT, FAT) keeps no bit a copy could set.
    mode_t first = 0;
    mode_t second = 0;
    if (SetModes(fd, FirstModes, first) || SetModes(fd, SecondModes, second))
        found.KeptAttributes = 0;
    else
        found.KeptAttributes =
            static_cast<std::int32_t>(07777 & ~((first ^ FirstModes) | (second ^ SecondModes)));

    auto setTime = [fd](UtcTime time, UtcTime& kept) { return SetTime(fd, time, kept); };
    if (std::error_code error = ProbeTimes(setTime, found))
        return error;

    found.IgnoresCase = FindsOtherCase(probeFile);
    found.LargestFile = LargestFileOf(fd);
    return {};
}

#ifdef __linux__
// The Linux file systems that keep permission bits, times to the nanosecond and names in
// their letter case, as the probe finds on each of them.
bool KeepsEverything(const struct statfs& fs) {
    static constexpr unsigned long Types[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x2FC12FC1, // zfs
        0xF2F52010, // f2fs
        0x794C7630, // overlayfs
        0xCA451A4E, // bcachefs
    };
    for (unsigned long type : Types)
        if (static_cast<unsigned long>(fs.f_type) == type)
            return true;
    return false;
}
#endif

// What the entries of a folder tell without a write: whether its files show different
// permission bits, and whether a name of it is found in the other letter case.
struct FolderSigns {
    bool ModesDiffer = false;
    bool FindsOtherCase = false;
};

FolderSigns ReadFolderSigns(const PathString& folder) {
    FolderSigns signs;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return signs;
    std::set<PathString> names;
    std::optional<mode_t> firstMode;
    // A look at the first entries is enough: a folder of backups shows its signs early.
    while (names.size() < 1000) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        PathString name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            if (!firstMode)
                firstMode = st.st_mode & 07777;
            else if (*firstMode != (st.st_mode & 07777))
                signs.ModesDiffer = true;
        }
        names.insert(std::move(name));
    }
    ::closedir(dir);
    for (const PathString& name : names) {
        PathString flipped = name;
        if (!FlipLetterCase(flipped, 0, flipped.size()) || names.contains(flipped))
            continue;
        struct stat st {};
        signs.FindsOtherCase = ::lstat((folder + "/" + flipped).c_str(), &st) == 0;
        break;
    }
    return signs;
}

} // namespace

std::error_code GuessTargetCapabilities(const PathString& Folder, TargetCapabilities& result) {
    result = TargetCapabilities{};
#ifdef __linux__
    struct statfs fs {};
    if (::statfs(Folder.c_str(), &fs) != 0)
        return ErrnoCode();
    const FolderSigns signs = ReadFolderSigns(Folder);
    result.IgnoresCase = signs.FindsOtherCase;
    if (fs.f_type == FatMagic)
        result.LargestFile = 0xFFFFFFFF;
    if (KeepsEverything(fs))
        return {};
    if (!signs.ModesDiffer)
        result.KeptAttributes = 0;
    result.TimeStepNs = CoarsestTimeStepNs;
    result.TimesRoundUp = true;
    result.KeepsLocalTimes = true;
    return {};
#else
    (void)Folder;
    return std::make_error_code(std::errc::not_supported);
#endif
}

bool OnLocalDisk(const PathString& Folder) {
#ifdef __linux__
    // The file systems that keep everything are those of local disks and memory.
    struct statfs fs {};
    return ::statfs(Folder.c_str(), &fs) == 0 && KeepsEverything(fs);
#else
    (void)Folder;
    return false;
#endif
}

std::error_code ProbeTargetCapabilities(const PathString& probeFile, TargetCapabilities& result) {
    result = TargetCapabilities{};
    int fd = posix::OpenRetrying(probeFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return ErrnoCode();
    TargetCapabilities found;
    std::error_code error = Probe(fd, probeFile, found);
    ::close(fd);
    if (::unlink(probeFile.c_str()) != 0 && !error)
        error = ErrnoCode();
    if (!error)
        result = found;
    return error;
}

} // namespace varnholt::platform
