// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/file_copy.h"

#include "platform/path_text.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/write_access.h"

#include <algorithm>
#include <optional>
#include <random>

namespace varnholt {

namespace fs = platform;
using platform::PathToText;

thread_local char* CopyBuffer = nullptr;

namespace {

const PathString TempPrefix = ".~varnholt.";
const PathString TempSuffix = ".tmp";
constexpr std::size_t TempRandomDigits = 16; // lower-case hexadecimal

} // namespace

PathString CopyTempPathBeside(const PathString& targetFile) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char Digits[] = "0123456789abcdef";
    std::uint64_t value = random();
    PathString name = TempPrefix;
    for (std::size_t i = 0; i < TempRandomDigits; ++i, value >>= 4)
        name.push_back(static_cast<platform::PathChar>(Digits[value & 15]));
    name += TempSuffix;
    auto slash = targetFile.find_last_of(platform::PathSeparator);
    return slash == PathString::npos ? name : targetFile.substr(0, slash + 1) + name;
}

namespace {

// Runs an operation on a target; when it fails on a read-only target, makes the target
// writable and runs it once more.
template <typename Operation>
std::error_code RetryIfReadOnly(const PathString& targetFile, Operation operation) {
    std::error_code error = operation();
    if (!error)
        return error;
    std::int32_t attr = 0;
    if (!fs::GetAttributes(targetFile, attr) && fs::IsReadOnly(attr))
        fs::SetAttributes(targetFile, fs::WritableAttributes(attr));
    return operation();
}

// Tells why the target refused a step of the copy. A path too long for the system says so in
// words of ours: the system's ("File name too long") does not say that the path is at fault.
void LogTargetRefused(LineSink& log, std::string_view what, const PathString& targetFile,
                      std::error_code error) {
    if (fs::KindOf(error) == fs::FailureKind::NameTooLong)
        LogCannot(log, what, targetFile, PathTooLongReason);
    else
        LogReason(log, what, targetFile, error);
}

// The kernel copies pieces of this size: a power of two keeps every piece on page boundaries,
// which pieces of one byte less than 1 MiB would not (each such piece copies a partial page at
// both ends, a third slower on a large file).
constexpr std::size_t KernelPieceSize = std::size_t{1} << 20;

// Counts a file's bytes into CopiedBytes once they have reached the target: by whole chunks
// while they flow, whichever way they travel, and the rest when the copy ends without an error.
// A copy that is not kept takes its bytes back out, so that the count tells what the backup
// gained.
class CopiedBytesCount {
public:
    explicit CopiedBytesCount(std::size_t chunk) : Chunk(static_cast<std::int64_t>(chunk)) {}
    ~CopiedBytesCount() {
        if (!Kept)
            SyncProgress.CopiedBytes -= Counted;
    }
    CopiedBytesCount(const CopiedBytesCount&) = delete;
    CopiedBytesCount& operator=(const CopiedBytesCount&) = delete;
    void Add(std::size_t bytes, bool wholeChunksOnly) {
        Copied += static_cast<std::int64_t>(bytes);
        Count(wholeChunksOnly ? Copied - Copied % Chunk : Copied);
    }
    void End() { Count(Copied); }
    void Keep() { Kept = true; }

private:
    void Count(std::int64_t due) {
        SyncProgress.CopiedBytes += due - Counted;
        Counted = due;
    }
    const std::int64_t Chunk;
    std::int64_t Copied = 0;  // bytes of this file that have reached the target
    std::int64_t Counted = 0; // of those, the bytes added to CopiedBytes
    bool Kept = false;
};

// The copy loop: chunk after chunk from the source's position, `length` bytes or to the end
// when negative, until the run is stopped or an error. A failure is told in the run log: by its
// side where the bytes went through this process, as one of the copy where the kernel moved
// them.
std::error_code CopyRange(fs::File& source, fs::File& target, std::size_t chunk,
                          std::int64_t length, CopiedBytesCount& count,
                          const PathString& SourceFile, const PathString& TargetFile,
                          CopyMethod& method, LineSink& log) {
    while (length != 0 && !SyncProgress.SyncAbort) {
        std::size_t moved = 0;
        bool kernel = method == CopyMethod::Kernel;
        std::size_t piece = kernel ? KernelPieceSize : chunk;
        if (length > 0 && static_cast<std::uint64_t>(length) < piece)
            piece = static_cast<std::size_t>(length);
        if (kernel) {
            std::error_code error = target.CopyFrom(source, piece, moved);
            if (error == std::errc::not_supported) {
                method = CopyMethod::Buffered; // no byte has moved; go on by read and write
                continue;
            }
            if (error) {
                if (fs::KindOf(error) == fs::FailureKind::NoSpace)
                    LogReason(log, "write", TargetFile, error);
                else
                    log.Add(CopyFailedLine(SourceFile, TargetFile, ReasonText(error)));
                return error;
            }
        } else {
            if (std::error_code error = source.Read(CopyBuffer, piece, moved)) {
                LogReason(log, "read", SourceFile, error);
                return error;
            }
            if (std::error_code error = target.Write(CopyBuffer, moved)) {
                LogReason(log, "write", TargetFile, error);
                return error;
            }
        }
        if (moved == 0)
            return {}; // the end, also of a file that shrank meanwhile
        if (length > 0)
            length -= static_cast<std::int64_t>(moved);
        count.Add(moved, kernel);
    }
    return {};
}

// The content of the source. Of a file with holes only the data travels, each range to the
// same place in the target, so the holes stay holes and no gigabytes of zeros are read.
std::error_code CopyContent(fs::File& source, fs::File& target, std::size_t chunk,
                            CopiedBytesCount& count, const fs::FileVersion& version,
                            const PathString& SourceFile, const PathString& TargetFile,
                            CopyMethod& method, LineSink& log) {
    const std::int64_t size = version.Size;
    // Holes are looked for only where they can save more than a chunk: a file just written
    // may show no room taken on disk before the system has placed it.
    if (size - version.Allocated <= static_cast<std::int64_t>(CopyBufferSize)) {
        std::error_code error =
            CopyRange(source, target, chunk, -1, count, SourceFile, TargetFile, method, log);
        if (!error)
            count.End();
        return error;
    }
    for (std::int64_t offset = 0; offset < size && !SyncProgress.SyncAbort;) {
        std::int64_t start = 0;
        std::int64_t end = 0;
        if (std::error_code error = source.NextData(offset, start, end)) {
            LogReason(log, "read", SourceFile, error);
            return error;
        }
        if (start >= size)
            break;
        if (std::error_code error = source.Seek(start)) {
            LogReason(log, "read", SourceFile, error);
            return error;
        }
        if (std::error_code error = target.Seek(start)) {
            LogReason(log, "write", TargetFile, error);
            return error;
        }
        if (std::error_code error = CopyRange(source, target, chunk, end - start, count, SourceFile,
                                              TargetFile, method, log))
            return error;
        offset = end;
    }
    count.End();
    if (SyncProgress.SyncAbort)
        return {};
    if (std::error_code error = target.SetSize(size)) { // a hole at the end
        LogReason(log, "write", TargetFile, error);
        return error;
    }
    return {};
}

// Creates the temporary file beside the target that a copy writes into, and names it in
// `leftover`. False, with a line, where the target refuses. Only an entry that is there
// already can be a folder in the way: a new file costs no look for one.
bool CreateCopyTemp(const PathString& TargetFile, bool replacing, fs::File& target,
                    PathString& leftover, LineSink& log) {
    std::error_code error;
    if (replacing && fs::FolderExists(TargetFile)) {
        error = std::make_error_code(std::errc::is_a_directory);
    } else {
        for (int attempt = 0; attempt < 3; ++attempt) {
            leftover = CopyTempPathBeside(TargetFile);
            error = WithWriteAccess(
                leftover, [&] { return target.Create(leftover, fs::File::Existing::Exclusive); });
            if (error != std::errc::file_exists)
                break;
        }
    }
    if (!error)
        return true;
    leftover.clear();
    LogTargetRefused(log, "create", TargetFile, error);
    return false;
}

// A file that changed while it was copied is copied again at once this many times more: a
// program that saves now and then has mostly done so by the next try.
constexpr int ChangedRetries = 3;

// A copy of a new file that changed at every try is kept rather than nothing, with its time
// set this much before the one read at the start of its last try. The next run compares times
// at the target's step (two seconds on FAT) and takes a difference of exactly an hour for a
// change of daylight-saving time where the target keeps local times, so the time read at the
// start would let a file rewritten within one step at the same size pass for backed up; a day
// earlier never does.
constexpr std::int64_t TornCopyAge = 24 * 60 * 60;

// How far from its own time a copy's time on the open file lies, where the target gives a file
// the time of its write-back at the close: far beyond any clock's drift from the server's.
constexpr std::int64_t WriteBackMarkAge = 24 * 60 * 60;

// One file's copy. It is written into a temporary file beside the target, which takes the
// target's name once its data, time and attributes are there, whether it replaces an older
// backup or is new: a process killed in the middle never leaves a part under the real name.
// Whatever was not put in place goes.
class FileCopy {
public:
    FileCopy(const PathString& source, const PathString& target, CopyMethod& method, LineSink& log,
             const SetOldAside& setAside, const platform::TargetCapabilities& kept)
        : SourceFile(source), TargetFile(target), Method(method), Log(log), SetAside(setAside),
          Kept(kept), Replacing(fs::EntryExists(target)) {}
    ~FileCopy() { Discard(); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;

    // True when the copy failed for want of room on the target.
    bool TargetFull = false;

    bool Run() {
        for (int retries = ChangedRetries;; --retries) {
            if (std::optional<bool> result = Try(retries == 0))
                return *result;
            Discard();
        }
    }

private:
    // One try; none when the source changed while it was read and another try is due.
    std::optional<bool> Try(bool last) {
        fs::File source;
        fs::FileVersion before;
        std::error_code opened = source.OpenForReading(SourceFile);
        if (opened || (opened = source.Version(before))) {
            LogReason(Log, "read", SourceFile, opened);
            return false;
        }
        fs::File target;
        if (!CreateCopyTemp(TargetFile, Replacing, target, Leftover, Log))
            return false;
        std::size_t chunk = before.Size > static_cast<std::int64_t>(10 * CopyBufferSize)
                                ? CopyBufferSize
                                : CopyChunkSize;
        CopiedBytesCount count(chunk);
        if (std::error_code error = CopyContent(source, target, chunk, count, before, SourceFile,
                                                TargetFile, Method, Log)) {
            TargetFull = fs::KindOf(error) == fs::FailureKind::NoSpace;
            return false;
        }
        if (SyncProgress.SyncAbort)
            return true; // the temporary file goes: the old backup stays, or none

        // A file written while it was copied may be torn: such a copy never looks complete.
        fs::FileVersion after;
        const bool changed = source.Version(after) || !after.SameWrite(before);
        source.Close();
        if (changed && !last)
            return std::nullopt;
        const std::string tries = std::to_string(ChangedRetries + 1);
        if (changed && Replacing) {
            LogCannot(Log, "copy", SourceFile,
                      "it changed while it was copied, " + tries +
                          " times in a row; its older backup stays");
            return false;
        }
        if (!PutInPlace(target, changed ? fs::EarlierBy(before, TornCopyAge) : before))
            return false;
        count.Keep();
        ++SyncProgress.CopiedFiles;
        if (!changed)
            return true;
        LogCannot(Log, "copy", SourceFile,
                  "it changed while it was copied, " + tries +
                      " times in a row; its backup is the last copy, taken while it changed");
        return false;
    }

    // Stamps the complete copy with the time given and gives it the source's attributes and
    // the target's name. A replacement is written to the disk first, so that a power cut never
    // trades a whole old backup for a part of the new one. A new file is not: a flush for each
    // made a first backup of small files ten times slower, and what a power cut can leave of a
    // new file is shorter than its source, which the next run sees by its size and copies again.
    // The time goes on the open file; where the target loses it at the close, on the closed
    // file too, before the attributes, which may make it read-only. There the open file gets a
    // time a day off, which no write-back at the close can look like: a copy of a file written
    // a moment ago then waits only for its write-back, not for seconds.
    bool PutInPlace(fs::File& target, const fs::FileVersion& stamp) {
        const fs::FileVersion onOpen =
            Kept.KeepsTimeOfOpenFile ? stamp : fs::EarlierBy(stamp, WriteBackMarkAge);
        if (Kept.KeepsGivenTimes)
            target.SetModified(onOpen);
        std::error_code closed = Replacing ? target.Flush() : std::error_code();
        if (std::error_code error = target.Close(); !closed)
            closed = error;
        if (closed) {
            LogReason(Log, "write", TargetFile, closed);
            return false;
        }
        if (!Kept.KeepsTimeOfOpenFile && Kept.KeepsGivenTimes)
            fs::SetModifiedAfterWriteBack(Leftover, stamp, onOpen);
        std::int32_t attr = 0;
        if (Kept.KeptAttributes != 0 && !fs::GetAttributes(SourceFile, attr))
            fs::SetAttributes(Leftover, attr);
        if (!SetAsideOldFile())
            return false;
        if (std::error_code error = WithWriteAccess(TargetFile, [&] {
                return RetryIfReadOnly(TargetFile,
                                       [&] { return fs::ReplaceFile(Leftover, TargetFile); });
            })) {
            LogTargetRefused(Log, Replacing ? "replace" : "create", TargetFile, error);
            return false;
        }
        Leftover.clear();
        return true;
    }

    // Only a complete copy sets the old file aside: a copy that failed before leaves the
    // backup as it was, and so does a failure here.
    bool SetAsideOldFile() {
        if (!Replacing || !SetAside)
            return true;
        if (std::error_code error = SetAside(TargetFile)) {
            LogNotMovedAside(Log, TargetFile, error);
            return false;
        }
        return true;
    }

    void Discard() {
        if (!Leftover.empty())
            WithWriteAccess(Leftover, [&] { return fs::DeleteFile(Leftover); });
        Leftover.clear();
    }

    const PathString& SourceFile;
    const PathString& TargetFile;
    CopyMethod& Method;
    LineSink& Log;
    const SetOldAside& SetAside;
    const platform::TargetCapabilities& Kept;
    const bool Replacing;
    PathString Leftover; // the temporary file while it is not in place
};

} // namespace

CopyBufferScope::CopyBufferScope() {
    if (CopyBuffer == nullptr) {
        Owned = std::make_unique_for_overwrite<char[]>(CopyBufferSize);
        CopyBuffer = Owned.get();
    }
}

CopyBufferScope::~CopyBufferScope() {
    if (Owned)
        CopyBuffer = nullptr;
}

bool IsCopyTempName(const PathString& name) {
    // Only names of exactly the form made above: a user's own ".~varnholt.old.tmp" is theirs.
    if (name.size() != TempPrefix.size() + TempRandomDigits + TempSuffix.size() ||
        !name.starts_with(TempPrefix) || !name.ends_with(TempSuffix))
        return false;
    auto digits = name.begin() + static_cast<std::ptrdiff_t>(TempPrefix.size());
    return std::all_of(digits, digits + TempRandomDigits, [](platform::PathChar c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile,
                  const platform::TargetCapabilities& Kept) {
    CopyMethod method = CopyMethod::Kernel;
    return CopyFileData(SourceFile, TargetFile, method, nullptr, SharedRunLog(), {}, Kept);
}

bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile, CopyMethod& Method,
                  bool* TargetFull, LineSink& Log, const SetOldAside& SetAside,
                  const platform::TargetCapabilities& Kept) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFile));
    if (SourceFile == TargetFile) {
        Log.Add(OntoItselfLine(SourceFile));
        return false;
    }
    try {
        CopyBufferScope buffer;
        FileCopy copy(SourceFile, TargetFile, Method, Log, SetAside, Kept);
        bool copied = copy.Run();
        if (TargetFull != nullptr)
            *TargetFull = !copied && copy.TargetFull;
        return copied;
    } catch (...) {
        LogThrown(Log, "copy", SourceFile);
        return false;
    }
}

} // namespace varnholt
