#include "sync/file_copy.h"

#include "platform/path_text.h"
#include "sync/reason_line.h"
#include "sync/sync_progress.h"
#include "sync/write_access.h"

#include <optional>
#include <random>

namespace varnholt {

namespace fs = platform;
using platform::PathToText;
using platform::Utf16Length;

thread_local char* CopyBuffer = nullptr;

namespace {

const PathString TempPrefix = ".~varnholt.";
const PathString TempSuffix = ".tmp";

} // namespace

PathString CopyTempPathBeside(const PathString& targetFile) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char Digits[] = "0123456789abcdef";
    std::uint64_t value = random();
    PathString name = TempPrefix;
    for (int i = 0; i < 16; ++i, value >>= 4)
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

// Step taken when the target cannot be created. A path that the target refuses for its length,
// and that is longer than 255 characters, is skipped with a line and the walk goes on; any
// other refusal fails the copy and says why.
bool TargetRefused(const PathString& targetFile, std::error_code error) {
    if (fs::KindOf(error) == fs::FailureKind::NameTooLong && Utf16Length(targetFile) > 255) {
        AddLogLine(PathToText(targetFile) + " exceeded 255 characters");
        return true;
    }
    LogReason("create", targetFile, error);
    return false;
}

// The kernel copies pieces of this size: a power of two keeps every piece on page boundaries,
// which pieces of one byte less than 1 MiB would not (each such piece copies a partial page at
// both ends, a third slower on a large file).
constexpr std::size_t KernelPieceSize = std::size_t{1} << 20;

// Counts a file's bytes into CopiedBytes once they have reached the target: by whole chunks
// while they flow, whichever way they travel, and the rest when the copy ends without an error.
class CopiedBytesCount {
public:
    explicit CopiedBytesCount(std::size_t chunk) : Chunk(static_cast<std::int64_t>(chunk)) {}
    void Add(std::size_t bytes, bool wholeChunksOnly) {
        Copied += static_cast<std::int64_t>(bytes);
        Count(wholeChunksOnly ? Copied - Copied % Chunk : Copied);
    }
    void End() { Count(Copied); }

private:
    void Count(std::int64_t due) {
        SyncProgress.CopiedBytes += due - Counted;
        Counted = due;
    }
    const std::int64_t Chunk;
    std::int64_t Copied = 0;  // bytes of this file that have reached the target
    std::int64_t Counted = 0; // of those, the bytes added to CopiedBytes
};

// The copy loop: chunk after chunk from the source's position, `length` bytes or to the end
// when negative, until the run is stopped or an error. A failure is told in the run log: by its
// side where the bytes went through this process, as one of the copy where the kernel moved
// them.
std::error_code CopyRange(fs::File& source, fs::File& target, std::size_t chunk,
                          std::int64_t length, CopiedBytesCount& count,
                          const PathString& SourceFile, const PathString& TargetFile,
                          CopyMethod& method) {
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
                    LogReason("write", TargetFile, error);
                else
                    AddLogLine("cannot copy " + PathToText(SourceFile) + " to " +
                               PathToText(TargetFile) + ": " + ReasonText(error));
                return error;
            }
        } else {
            if (std::error_code error = source.Read(CopyBuffer, piece, moved)) {
                LogReason("read", SourceFile, error);
                return error;
            }
            if (std::error_code error = target.Write(CopyBuffer, moved)) {
                LogReason("write", TargetFile, error);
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
                            const fs::FileVersion& version, const PathString& SourceFile,
                            const PathString& TargetFile, CopyMethod& method) {
    CopiedBytesCount count(chunk);
    const std::int64_t size = version.Size;
    // Holes are looked for only where they can save more than a chunk: a file just written
    // may show no room taken on disk before the system has placed it.
    if (size - version.Allocated <= static_cast<std::int64_t>(CopyBufferSize)) {
        std::error_code error =
            CopyRange(source, target, chunk, -1, count, SourceFile, TargetFile, method);
        if (!error)
            count.End();
        return error;
    }
    for (std::int64_t offset = 0; offset < size && !SyncProgress.SyncAbort;) {
        std::int64_t start = 0;
        std::int64_t end = 0;
        if (std::error_code error = source.NextData(offset, start, end)) {
            LogReason("read", SourceFile, error);
            return error;
        }
        if (start >= size)
            break;
        if (std::error_code error = source.Seek(start)) {
            LogReason("read", SourceFile, error);
            return error;
        }
        if (std::error_code error = target.Seek(start)) {
            LogReason("write", TargetFile, error);
            return error;
        }
        if (std::error_code error = CopyRange(source, target, chunk, end - start, count, SourceFile,
                                              TargetFile, method))
            return error;
        offset = end;
    }
    count.End();
    if (SyncProgress.SyncAbort)
        return {};
    if (std::error_code error = target.SetSize(size)) { // a hole at the end
        LogReason("write", TargetFile, error);
        return error;
    }
    return {};
}

// Creates what a copy writes into: the target itself when it is new, else a temporary file
// beside it, which `leftover` then names. Where the target refuses, what the copy returns.
std::optional<bool> CreateCopyTarget(const PathString& TargetFile, bool replacing, fs::File& target,
                                     PathString& leftover) {
    if (!replacing) {
        if (std::error_code error = WithWriteAccess(TargetFile, [&] {
                return RetryIfReadOnly(TargetFile, [&] {
                    return target.Create(TargetFile, fs::File::Existing::Truncate);
                });
            }))
            return TargetRefused(TargetFile, error);
        return std::nullopt;
    }
    if (fs::FolderExists(TargetFile))
        return TargetRefused(TargetFile, std::make_error_code(std::errc::is_a_directory));
    std::error_code error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        leftover = CopyTempPathBeside(TargetFile);
        error = WithWriteAccess(
            leftover, [&] { return target.Create(leftover, fs::File::Existing::Exclusive); });
        if (error != std::errc::file_exists)
            break;
    }
    if (!error)
        return std::nullopt;
    leftover.clear();
    return TargetRefused(TargetFile, error);
}

// Gives a complete copy its source's attributes and, for a replacement, the target's place.
bool PutCopyInPlace(const PathString& SourceFile, const PathString& TargetFile, bool replacing,
                    PathString& leftover) {
    std::int32_t attr = 0;
    if (!fs::GetAttributes(SourceFile, attr))
        fs::SetAttributes(replacing ? leftover : TargetFile, attr);
    if (!replacing)
        return true;
    if (std::error_code error = WithWriteAccess(TargetFile, [&] {
            return RetryIfReadOnly(TargetFile,
                                   [&] { return fs::ReplaceFile(leftover, TargetFile); });
        })) {
        LogReason("replace", TargetFile, error);
        return false;
    }
    leftover.clear();
    return true;
}

// Copies into the target or, when one is there, into a temporary file beside it that takes its
// place once complete. `leftover` names what must go when the copy did not succeed: the
// temporary file, or a new target that must not look complete.
bool CopyInto(const PathString& SourceFile, const PathString& TargetFile, CopyMethod& method,
              PathString& leftover, bool& targetFull) {
    fs::File source;
    fs::FileVersion before;
    std::error_code opened = source.OpenForReading(SourceFile);
    if (opened || (opened = source.Version(before))) {
        LogReason("read", SourceFile, opened);
        return false;
    }
    std::size_t chunk = before.Size > static_cast<std::int64_t>(10 * CopyBufferSize)
                            ? CopyBufferSize
                            : CopyChunkSize;

    // A new target has nothing to lose and is written in place; an existing one is replaced
    // only once the copy is complete.
    bool replacing = fs::EntryExists(TargetFile);
    fs::File target;
    if (std::optional<bool> refused = CreateCopyTarget(TargetFile, replacing, target, leftover))
        return *refused;

    if (std::error_code error =
            CopyContent(source, target, chunk, before, SourceFile, TargetFile, method)) {
        targetFull = fs::KindOf(error) == fs::FailureKind::NoSpace;
        return false;
    }
    ++SyncProgress.CopiedFiles;
    if (SyncProgress.SyncAbort) {
        // A stopped replacement leaves the old target (the temporary file goes), a stopped new
        // file nothing.
        if (!replacing)
            leftover = TargetFile;
        return true;
    }

    // A file written while it was copied may be torn: its copy must not look complete, or the
    // next run would take it for up to date. The copy carries the time read before it began.
    fs::FileVersion after;
    if (source.Version(after) || !after.SameWrite(before)) {
        LogCannot("copy", SourceFile, "it changed while it was copied");
        if (!replacing)
            leftover = TargetFile;
        return false;
    }
    target.SetModified(before);
    std::error_code closed = replacing ? target.Flush() : std::error_code();
    if (std::error_code error = target.Close(); !closed)
        closed = error;
    if (closed) {
        LogReason("write", TargetFile, closed);
        if (!replacing)
            leftover = TargetFile;
        return false;
    }
    source.Close();
    return PutCopyInPlace(SourceFile, TargetFile, replacing, leftover);
}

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
    return name.size() > TempPrefix.size() + TempSuffix.size() && name.starts_with(TempPrefix) &&
           name.ends_with(TempSuffix);
}

bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile) {
    CopyMethod method = CopyMethod::Kernel;
    return CopyFileData(SourceFile, TargetFile, method);
}

bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile, CopyMethod& Method,
                  bool* TargetFull) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFile));
    if (SourceFile == TargetFile) {
        AddLogLine("cannot copy " + PathToText(SourceFile) + " onto itself");
        return false;
    }
    PathString leftover;
    bool result = false;
    bool full = false;
    try {
        CopyBufferScope buffer;
        result = CopyInto(SourceFile, TargetFile, Method, leftover, full);
    } catch (...) {
        LogThrown("copy", SourceFile);
        result = false;
    }
    if (!leftover.empty())
        WithWriteAccess(leftover, [&] { return fs::DeleteFile(leftover); });
    if (TargetFull != nullptr)
        *TargetFull = !result && full;
    return result;
}

} // namespace varnholt
