// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file-system services the engine needs. Every call returns a std::error_code (or a plain
// value where failure has no meaning) and never throws. No OS types appear here, so a second
// body for another OS can fill the same interface.

#include "platform/path_text.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace varnholt::platform {

// Which folder an entry really is, after links are followed: two entries with the same
// identity are the same folder. Used to notice a link that leads back up the tree.
struct FolderIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// A point in time to the nanosecond, in UTC: whole seconds since 1 January 1970 (negative
// before it) and the nanoseconds after that second, 0 to 999,999,999. Comparisons need the
// time as the file system keeps it, which the packed local time cuts to two seconds, clamps
// to 1980 to 2107, and shifts with the daylight-saving rules.
struct UtcTime {
    std::int64_t Seconds = 0;
    std::int32_t Nanoseconds = 0;
    auto operator<=>(const UtcTime&) const = default;
};

// Why an entry that a listing shows must not be read or entered.
enum class EntryError {
    // A placeholder of a cloud sync client: reading the file would download it, entering the
    // folder would fetch its listing, and a backup must not pull a whole cloud folder down.
    CloudOnly = 1,
};
std::error_code MakeErrorCode(EntryError error);

// One entry of a folder as a listing sees it.
struct EntryInfo {
    PathString Name;
    bool IsFolder = false;
    bool IsLink = false;   // the entry itself is a symbolic link (what it names is described)
    std::int32_t Time = 0; // last-write time, packed local date-time (two-second steps)
    UtcTime ExactTime;     // the same last-write time as the file system keeps it
    std::int64_t Size = 0; // bytes
    std::int32_t Attr = 0; // attribute word of the platform
    // Following links, a link that leads nowhere this user can reach (a dangling link, one
    // into a share that is not mounted) is listed with the reason and nothing else set: it is
    // not the same as no entry at all.
    std::error_code LinkError;
    // Set where the entry must not be read or entered (an EntryError); the walk leaves it and
    // its backup as they are and says why.
    std::error_code NotReadable;
};

enum class FollowLinks { Yes, No };

// Reads the entries of one folder, in the file system's order. "." and ".." never appear.
// Following links, a listing holds regular files and folders only: sockets, FIFOs, devices
// and dangling links hold no data and are passed over. Not following links, every entry
// appears; only real folders are folders, links and everything else are not.
class FolderReader {
public:
    FolderReader() = default;
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // Opens the folder; this is also the test that it exists and can be entered.
    std::error_code Open(const PathString& folder, FollowLinks follow = FollowLinks::Yes);
    // The opened folder itself (links followed).
    FolderIdentity Identity() const { return Self; }
    // The next entry, or false at the end or on an error, which Error() then tells.
    bool Next(EntryInfo& entry);
    std::error_code Error() const { return LastError; }

    // The packed local times of the last seconds met, by second: the files of a folder were
    // mostly written within a few seconds, and the conversion to local time is the dearest
    // part of an entry.
    struct PackedTimeMemo {
        std::int64_t Seconds = 0;
        std::int32_t Packed = 0;
        bool Known = false;
    };
    static constexpr std::size_t TimeMemoSize = 8;

private:
    void* Stream = nullptr;
    FollowLinks Follow = FollowLinks::Yes;
    FolderIdentity Self;
    std::error_code LastError;
    PackedTimeMemo Times[TimeMemoSize];
};

// What a file holds at one moment, as far as a copy needs to know.
struct FileVersion {
    std::int64_t Size = 0;
    std::int64_t Modified = 0;  // last-write time, in the platform's own units
    std::int64_t Allocated = 0; // bytes it takes on disk; fewer than Size: it has holes
    // Where the size or the time differs, the file was written in between.
    bool SameWrite(const FileVersion& other) const {
        return Size == other.Size && Modified == other.Modified;
    }
};
// The version with its last-write time moved the seconds earlier.
FileVersion EarlierBy(const FileVersion& version, std::int64_t seconds);

// An open file. Closed by its destructor when still open (an error then goes unseen: close it
// by hand where the written data matters).
class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing regular file for reading; others may go on reading and writing it.
    std::error_code OpenForReading(const PathString& path);
    // Creates the file for writing, emptying an existing one; with Exclusive an existing
    // file is an error.
    enum class Existing { Truncate, Exclusive };
    std::error_code Create(const PathString& path, Existing existing);
    std::error_code Size(std::int64_t& size) const;
    std::error_code Version(FileVersion& version) const;
    // The next range of data at or after offset, [start, end); start is the size when only a
    // hole follows. Where the system cannot tell holes, all of the file is data.
    std::error_code NextData(std::int64_t offset, std::int64_t& start, std::int64_t& end) const;
    // Moves the position of reading and writing.
    std::error_code Seek(std::int64_t offset);
    // Cuts or extends the file to the size; an extension is a hole.
    std::error_code SetSize(std::int64_t size);
    // Reads up to n bytes; 0 at the end of the file.
    std::error_code Read(void* buffer, std::size_t n, std::size_t& got);
    // Writes all n bytes or fails.
    std::error_code Write(const void* buffer, std::size_t n);
    // Copies up to n bytes from the source's position to this file's position inside the
    // kernel (or the file server); copied is 0 at the source's end. Fails with
    // std::errc::not_supported when the two files cannot be copied this way, before any
    // byte has moved.
    std::error_code CopyFrom(File& source, std::size_t n, std::size_t& copied);
    // Gives this file exactly the last-write time of the version (of another file).
    std::error_code SetModified(const FileVersion& version);
    // Writes what the system still holds for the file to the disk.
    std::error_code Flush();
    // An error reported only at the close (a network file system's write-back, a full disk)
    // counts like any error of writing.
    std::error_code Close();
    bool IsOpen() const { return Handle >= 0; }

private:
    std::intptr_t Handle = -1;
    bool Written = false; // made by Create: its flush and close can fail the copy
};

// Gives the closed file at the path exactly the last-write time of the version (of another file),
// on a target that gives a file the time of its write-back at the close instead of the one set
// on the open file (smbnetfs). That write-back may land after the close has returned, and would
// then undo a time set before it: so a time is set on the open file first (`setOnOpen`), and once
// the file shows another one (a few seconds at most), the version's is set by path. A time set
// on the open file far from the version's lets the write-back show at once also for a source
// written in the last seconds, whose time the write-back's would look like.
std::error_code SetModifiedAfterWriteBack(const PathString& path, const FileVersion& version,
                                          const FileVersion& setOnOpen);

// Attributes of the entry at the path, links followed.
std::error_code GetAttributes(const PathString& path, std::int32_t& attr);
std::error_code SetAttributes(const PathString& path, std::int32_t attr);
bool IsReadOnly(std::int32_t attr);
// The attributes that make a read-only file writable again, all else cleared as far as the
// platform allows.
std::int32_t WritableAttributes(std::int32_t attr);
// The part of an attribute word that tells two files apart when their time and size agree: the
// permission bits on POSIX, the basic eight attribute bits on Windows (read-only to normal).
std::int32_t ComparedAttributes(std::int32_t attr);

// Gives the owner what changing the entry, or the entries of a folder, takes: on POSIX the
// owner's write bit (a folder also its read and search bits); on Windows the read-only
// attribute cleared. A link is left as it is: what it leads to is not ours to change.
std::error_code MakeWritable(const PathString& path);

// The failures that the engine treats apart from the rest.
enum class FailureKind {
    Other,
    NotFound,    // the entry, or a folder on its way, is not there
    NameTooLong, // the file system refuses the path or a name in it for its length
    NoSpace,     // the disk or the user's quota is full
};
FailureKind KindOf(std::error_code error);

// True when the path names a folder, links followed.
bool FolderExists(const PathString& path);
// True when anything stands at the path (a dangling link too).
bool EntryExists(const PathString& path);
// True when the path is a symbolic link (or another kind of link, such as a Windows junction),
// not followed.
bool IsLink(const PathString& path);
// Creates one folder level.
std::error_code CreateFolder(const PathString& path);
// Creates the folder with every missing level above it; a folder already there is no error.
std::error_code CreateFolderPath(const PathString& path);
// Removes one file, or a link itself (a link to a folder too). On Windows a read-only file is
// refused, as the OS refuses it.
std::error_code DeleteFile(const PathString& path);
// Removes an empty folder.
std::error_code RemoveFolder(const PathString& path);
// Renames a file over another in the same folder, in one step.
std::error_code ReplaceFile(const PathString& from, const PathString& to);
// Gives a file or folder another name in the same folder; where the file system ignores
// letter case, the new name may differ from the old in case alone.
std::error_code RenameEntry(const PathString& from, const PathString& to);
// Moves a file (or a link itself) into another folder of the same file system, in one step. It
// never copies: across file systems, or where the system refuses, it fails and the file stays.
// Nothing may stand at the new path yet.
std::error_code MoveEntry(const PathString& from, const PathString& to);

// What a listing would show of the entry at the path, links followed; Name is the last name.
std::error_code DescribeEntry(const PathString& path, EntryInfo& entry);
// Keeps a folder of ours out of the user's sight where the platform has a hidden attribute
// (Windows); on POSIX its name, beginning with a dot, already does.
std::error_code HideEntry(const PathString& path);

// Makes a path absolute against the process's current directory, without resolving links.
PathString AbsolutePath(const PathString& path);
// The path absolute with every link and ".." resolved, the way the file system goes; the levels
// below the deepest existing folder are kept as written.
PathString RealPath(const PathString& path);

// True when the file system of the path's nearest existing folder finds a name whatever its
// letter case (vfat, exFAT, an ext4 casefold folder, many SMB shares). It is asked, not
// assumed from the mount: the nearest name on the way up that has a letter is looked up with
// its letters' case flipped, and the answer is whether that finds the same entry. A path
// without any letter up to the root counts as case-sensitive. On Windows the answer is always
// yes: the listing takes names that differ only in letter case for one name there, and the
// folder checks must agree with it.
bool FolderIgnoresCase(const PathString& path);

// Appends the whole content of the file at path to `content`.
std::error_code ReadWholeFile(const PathString& path, std::string& content);

} // namespace varnholt::platform
