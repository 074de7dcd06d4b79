// POSIX body of the target probe. errno is read in the statement right after the failing call.

#include "platform/target_capabilities.h"

#include "platform/letter_case.h"
#include "platform/posix_io.h"

#include <fcntl.h>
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

// FAT holds no file of 4 GiB or more; no other file system tells its limit.
std::int64_t LargestFileOf(int fd) {
#ifdef __linux__
    constexpr long FatMagic = 0x4d44; // MSDOS_SUPER_MAGIC, vfat and msdos alike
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

} // namespace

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
