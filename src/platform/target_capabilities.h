// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a target file system keeps of what a copy gives it. NTFS and exFAT drives, FAT, many
// SMB and FUSE mounts keep no permission bits, some keep coarser times or none before 1980,
// some find names whatever their letter case. A copy onto such a target never looks like
// its source in those respects, so comparing them would copy every file again at every run.
// The answers come from a probe file on the target itself, not from the file system's name.

#include "platform/file_system.h"

#include <cstdint>
#include <optional>
#include <system_error>

namespace varnholt::platform {

struct TargetCapabilities {
    // The bits of ComparedAttributes that the target keeps as they are set: every bit on a
    // target that keeps everything, none on one that shows every file alike.
    std::int32_t KeptAttributes = ~std::int32_t{0};
    // The step in which the target keeps times, in nanoseconds: 1, 100, 1,000, 10 ms, 1 s
    // or 2 s, as the probe found.
    std::int64_t TimeStepNs = 1;
    // The target rounds a time up to its step (FAT written by Windows) rather than down.
    bool TimesRoundUp = false;
    // The earliest time the target keeps; an earlier one reads back as this. Unset where the
    // probe's time before 1980 came back as it was set.
    std::optional<UtcTime> EarliestTime;
    // A time set on a file while it is open is still the file's time once it is closed. A share
    // whose client writes the data back at the close (smbnetfs) takes the time of that write
    // instead: there a copy sets the time after closing its file.
    bool KeepsTimeOfOpenFile = true;
    // The target keeps a time it is given at all, on an open file or by path. Where it does
    // not, every backup there shows the time it was written, and times tell no change.
    bool KeepsGivenTimes = true;
    // The target keeps local times, which Windows shows an hour off after each change of
    // daylight-saving time (FAT seen from Windows).
    bool KeepsLocalTimes = false;
    // A name is found whatever its letter case.
    bool IgnoresCase = false;
    // The target keeps names as Windows does: a name Windows refuses (aux, a:b, a trailing
    // dot) is refused there, or kept under a short name made up for it. So does a file system
    // of this machine that finds names whatever their case (a Samba share, exFAT, FAT), as
    // POSIX finds them; on Windows the system itself takes such names where a file system can.
    bool KeepsWindowsNames = false;
    // The largest file the target can hold in bytes (4 GiB less one byte on FAT); 0 where the
    // file system sets no limit of its own.
    std::int64_t LargestFile = 0;
};

// Finds out what the file system at the probe file's folder keeps: creates the probe file
// (which must not exist), sets two opposite sets of attributes and reads them back, writes a
// byte, sets an odd time and one before 1980 and reads them back, looks the name up in the
// other letter case, closes the file and reads whether it kept its time, sets the time by
// path where it did not, gives the file a second name of the same form (the letter before the
// extension changed) and reads which attributes the rename changed, and removes the file. The
// caller names the probe file, so that it is one of the temporary files the engine already knows to
// pass over and remove. On an error the capabilities are those of a target that keeps everything.
std::error_code ProbeTargetCapabilities(const PathString& probeFile, TargetCapabilities& result);

// What the file system at Folder keeps, guessed without writing anything, for a run that must
// leave its target as it is (a dry run). A file system of those that keep everything (ext4,
// xfs, btrfs, tmpfs and their kin) keeps everything. Of any other (FAT, exFAT, NTFS, SMB, NFS,
// FUSE mounts) the permission bits count as kept only where the folder's files show different
// ones, among them one that no DOS attribute shows (readable by the owner alone, or writable
// by others; an SMB client shows every file readable by all), and times as the loosest probe answer
// has them: in steps of two seconds, rounded up, and an hour off as local times are. A name counts
// as found whatever its case where an entry of the folder is found by its name in the other letter
// case. So the guess takes a backup for up to date wherever the probe would, and may miss a change
// of permission bits alone, or of time by less than four seconds or by exactly an hour, on a file
// system it does not know. FAT's largest file comes from the file system's type. An error where the
// folder cannot be read, or where no guess can be made.
std::error_code GuessTargetCapabilities(const PathString& Folder, TargetCapabilities& result);

// True when Folder lies on a disk of this machine, as far as the system tells (a network share,
// a FUSE mount or an unknown file system is not). A copy onto such a disk waits little for
// answers, so a run keeps fewer copies in flight there.
bool OnLocalDisk(const PathString& Folder);

// The coarsest step in which a file system keeps times, FAT's two seconds. Every finer step
// a probe finds is a whole part of it, so a time that is the same at a finer step is the same
// at this one too.
inline constexpr std::int64_t CoarsestTimeStepNs = 2000000000;

// The times the probe sets: one with an odd second and an odd count of nanoseconds, which
// each step of a coarser file system changes, and one before 1980, which FAT and exFAT cannot
// hold.
inline constexpr UtcTime ProbeOddTime{978307203, 123456789};   // 2001-01-01 00:00:03.123456789
inline constexpr UtcTime ProbeEarlyTime{157766403, 123456789}; // 1975-01-01 00:00:03.123456789

// True when a time read back from a file is the time set on it, as a file system that keeps
// times in any of the steps above keeps it; a file system that put the time of a write in its
// place shows a time of today instead.
bool KeptAsSet(UtcTime set, UtcTime kept);

// Reads what the file system made of the two probe times: the step and direction from the odd
// time (the coarsest of 2 s, 1 s, 10 ms, 1 us, 100 ns and 1 ns that the kept time is a whole
// number of and lies within of the time set), the earliest time from the early one (none
// where setting it failed). A kept time that fits no step (a file system that keeps no time
// at all) leaves the times of the result as they are.
void ReadTimeProbe(UtcTime oddKept, std::optional<UtcTime> earlyKept, TargetCapabilities& result);

// Sets the two probe times on the probe file through setTime(time, kept), which gives back the
// time the file system kept, and reads them. Failing to set the odd time fails the probe.
template <typename SetTime>
std::error_code ProbeTimes(SetTime setTime, TargetCapabilities& result) {
    UtcTime oddKept;
    if (std::error_code error = setTime(ProbeOddTime, oddKept))
        return error;
    UtcTime earlyKept;
    std::error_code early = setTime(ProbeEarlyTime, earlyKept);
    ReadTimeProbe(oddKept, early ? std::nullopt : std::optional(earlyKept), result);
    return {};
}

} // namespace varnholt::platform
