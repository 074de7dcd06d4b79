// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the target probe. errno is read in the statement right after the failing call.

#include "platform/target_capabilities.h"

#include "platform/letter_case.h"
#include "platform/posix_io.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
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

struct timespec TimespecOf(UtcTime time) {
    return {static_cast<time_t>(time.Seconds), time.Nanoseconds};
}

UtcTime ModifiedOf(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// Sets both times, as a copy does: exfat-fuse takes a time that is left as it is (UTIME_OMIT)
// for the current time and sets that.
std::error_code SetTime(int fd, UtcTime time, UtcTime& kept) {
    struct timespec times[2] = {TimespecOf(time), TimespecOf(time)};
    if (::futimens(fd, times) != 0)
        return ErrnoCode();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return ErrnoCode();
    kept = ModifiedOf(st);
    return {};
}

// The time the file system holds for the closed file now (see posix::ReadFreshStatus).
std::error_code TimeOfClosedFile(const PathString& path, UtcTime& kept) {
    posix::FreshStatus status;
    if (std::error_code error = posix::ReadFreshStatus(path.c_str(), status))
        return error;
    kept = {status.Seconds, status.Nanoseconds};
    return {};
}

// Sets the time of the closed file by its path, as a copy does on a target that keeps no time
// set on an open file.
std::error_code SetTimeOfClosedFile(const PathString& path, UtcTime time, UtcTime& kept) {
    struct timespec times[2] = {TimespecOf(time), TimespecOf(time)};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        return ErrnoCode();
    return TimeOfClosedFile(path, kept);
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

// What the probe finds on the open file. Last it sets the odd time once more, which the file
// keeps after the close where the target keeps a time set on an open file.
std::error_code Probe(int fd, const PathString& probeFile, TargetCapabilities& found) {
    // A file system that refuses the change (exFAT, FAT) keeps no bit a copy could set.
    mode_t first = 0;
    mode_t second = 0;
    if (SetModes(fd, FirstModes, first) || SetModes(fd, SecondModes, second))
        found.KeptAttributes = 0;
    else
        found.KeptAttributes =
            static_cast<std::int32_t>(07777 & ~((first ^ FirstModes) | (second ^ SecondModes)));

    // Data written, as a copy writes it: a client that writes it back at the close may give
    // the file the time of that write then.
    if (std::error_code error = posix::WriteAll(fd, "\n", 1))
        return error;
    auto setTime = [fd](UtcTime time, UtcTime& kept) { return SetTime(fd, time, kept); };
    if (std::error_code error = ProbeTimes(setTime, found))
        return error;
    UtcTime kept;
    if (std::error_code error = SetTime(fd, ProbeOddTime, kept))
        return error;

    found.IgnoresCase = FindsOtherCase(probeFile);
    found.KeepsWindowsNames = found.IgnoresCase;
    found.LargestFile = LargestFileOf(fd);
    return {};
}

// What the closed probe file kept of the time set on it while it was open. The write-back at
// the close may land after the close has returned: where watch is set (a file system that is
// not one of this machine's own), the time counts as kept only once it has stayed for half a
// second, once a run on each such target. Where it was lost, the times are probed again by path, as
// a copy sets them there; a target that keeps no time given by path either has no step to find.
std::error_code ProbeClosedFile(const PathString& probeFile, bool watch,
                                TargetCapabilities& found) {
    UtcTime kept;
    for (int look = 0;; ++look) {
        if (std::error_code error = TimeOfClosedFile(probeFile, kept))
            return error;
        if (!KeptAsSet(ProbeOddTime, kept))
            break;
        if (!watch || look == 50)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    found.KeepsTimeOfOpenFile = false;
    TargetCapabilities byPath = found;
    auto setTime = [&probeFile](UtcTime time, UtcTime& back) {
        return SetTimeOfClosedFile(probeFile, time, back);
    };
    if (std::error_code error = ProbeTimes(setTime, byPath))
        return error;
    if (std::error_code error = SetTimeOfClosedFile(probeFile, ProbeOddTime, kept))
        return error;
    if (KeptAsSet(ProbeOddTime, kept)) {
        found = byPath;
    } else {
        found.KeepsGivenTimes = false;
        found.TimeStepNs = 1;
        found.TimesRoundUp = false;
        found.EarliestTime.reset();
    }
    return {};
}

// The probe file's second name: the same but for the letter before its extension, so that a
// probe file of the engine's temporary form keeps that form.
PathString SecondName(const PathString& probeFile) {
    PathString second = probeFile;
    std::size_t dot = second.find_last_of('.');
    std::size_t slash = second.find_last_of('/');
    if (dot == PathString::npos || dot == 0 || (slash != PathString::npos && dot <= slash + 1))
        return second + "a";
    second[dot - 1] = second[dot - 1] == 'a' ? 'b' : 'a';
    return second;
}

// The permission bits of the closed file, asked of the file system itself.
std::error_code ModesOfClosedFile(const PathString& path, mode_t& modes) {
    posix::FreshStatus status;
    if (std::error_code error = posix::ReadFreshStatus(path.c_str(), status))
        return error;
    modes = status.Modes;
    return {};
}

// A copy gives its file the source's bits and then its name: a bit that the rename changes
// (a Samba share sets the archive bit, shown as the owner's execute bit) is not kept either.
// The probe file ends under the name given back.
std::error_code ProbeRename(const PathString& probeFile, TargetCapabilities& found,
                            PathString& finalName) {
    finalName = probeFile;
    if (found.KeptAttributes == 0)
        return {};
    mode_t before = 0;
    mode_t after = 0;
    if (::chmod(probeFile.c_str(), FirstModes) != 0)
        return ErrnoCode();
    if (std::error_code error = ModesOfClosedFile(probeFile, before))
        return error;
    const PathString second = SecondName(probeFile);
    if (::rename(probeFile.c_str(), second.c_str()) != 0)
        return ErrnoCode();
    finalName = second;
    if (std::error_code error = ModesOfClosedFile(second, after))
        return error;
    found.KeptAttributes &= ~static_cast<std::int32_t>(before ^ after);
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

// A mode that no DOS attribute shows: an SMB client shows every file as readable by all and
// writable by its owner alone (or by none, read-only), whatever bits a copy set there.
bool IsOwnMode(mode_t mode) {
    return (mode & 0044) != 0044 || (mode & 0022) != 0;
}

// What the entries of a folder tell without a write: whether its files show different
// permission bits, and whether a name of it is found in the other letter case.
struct FolderSigns {
    bool ModesDiffer = false;
    bool OwnModes = false;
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
            signs.OwnModes = signs.OwnModes || IsOwnMode(st.st_mode);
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
    result.KeepsWindowsNames = signs.FindsOtherCase;
    if (fs.f_type == FatMagic)
        result.LargestFile = 0xFFFFFFFF;
    if (KeepsEverything(fs))
        return {};
    if (!signs.ModesDiffer || !signs.OwnModes)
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
    if (::close(fd) != 0 && !error)
        error = ErrnoCode();
    if (!error)
        error = ProbeClosedFile(probeFile, !OnLocalDisk(probeFile), found);
    PathString finalName = probeFile;
    if (!error)
        error = ProbeRename(probeFile, found, finalName);
    if (::unlink(finalName.c_str()) != 0 && !error)
        error = ErrnoCode();
    if (!error)
        result = found;
    return error;
}

} // namespace varnholt::platform
