#include "sync/file_copy.h"

#include "sync/path_text.h"
#include "sync/sync_progress.h"

#include <random>

namespace varnholt {

namespace fs = platform;

char* CopyBuffer = nullptr;

namespace {

// Cleared when the kernel refuses to copy between two files, so the rest of the run goes
// straight to read and write.
bool KernelCopyUsable = true;

const PathString TempPrefix = ".~varnholt.";
const PathString TempSuffix = ".tmp";

PathString TempPathBeside(const PathString& targetFile) {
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

// Step taken when the target cannot be created: a path too long for the target's file system
// is skipped with a log line and the walk goes on; anything else fails the copy.
bool TargetRefused(const PathString& targetFile) {
    if (Utf16Length(targetFile) <= 255)
        return false;
    AddLogLine(PathToText(targetFile) + " exceeded 255 characters");
    return true;
}

// The kernel copies pieces of this size: a power of two keeps every piece on page boundaries,
// which pieces of one byte less than 1 MiB would not (each such piece copies a partial page at
// both ends, a third slower on a large file).
constexpr std::size_t KernelPieceSize = std::size_t{1} << 20;

// The copy loop: chunk after chunk until the source ends, the run is stopped, or an error.
// CopiedBytes moves by each chunk once it has reached the target, and by the last, shorter
// one at the end, whichever way the bytes travel.
std::error_code CopyContent(fs::File& source, fs::File& target, std::size_t chunk) {
    std::int64_t copied = 0;  // bytes of this file that have reached the target
    std::int64_t counted = 0; // of those, the bytes added to CopiedBytes
    auto count = [&](bool wholeChunksOnly) {
        std::int64_t due =
            wholeChunksOnly ? copied - copied % static_cast<std::int64_t>(chunk) : copied;
        SyncProgress.CopiedBytes += due - counted;
        counted = due;
    };
    for (;;) {
        if (SyncProgress.SyncAbort) {
            count(false);
            return {};
        }
        std::size_t moved = 0;
        bool kernel = KernelCopyUsable;
        if (kernel) {
            std::error_code error = target.CopyFrom(source, KernelPieceSize, moved);
            if (error == std::errc::not_supported) {
                KernelCopyUsable = false; // no byte has moved; go on by read and write
                continue;
            }
            if (error)
                return error;
        } else {
            if (std::error_code error = source.Read(CopyBuffer, chunk, moved))
                return error;
            if (std::error_code error = target.Write(CopyBuffer, moved))
                return error;
        }
        copied += static_cast<std::int64_t>(moved);
        if (moved == 0) {
            count(false);
            return {};
        }
        count(kernel);
    }
}

bool CopyInto(const PathString& SourceFile, const PathString& TargetFile, PathString& tempFile) {
    fs::File source;
    std::int64_t size = 0;
    if (source.OpenForReading(SourceFile) || source.Size(size))
        return false;
    std::size_t chunk =
        size > static_cast<std::int64_t>(10 * CopyBufferSize) ? CopyBufferSize : CopyChunkSize;

    // A new target has nothing to lose and is written in place; an existing one is replaced
    // only once the copy is complete.
    bool replacing = fs::EntryExists(TargetFile);
    fs::File target;
    if (replacing) {
        if (fs::FolderExists(TargetFile))
            return TargetRefused(TargetFile);
        std::error_code error;
        for (int attempt = 0; attempt < 3; ++attempt) {
            tempFile = TempPathBeside(TargetFile);
            error = target.Create(tempFile, fs::File::Existing::Exclusive);
            if (error != std::errc::file_exists)
                break;
        }
        if (error) {
            tempFile.clear();
            return TargetRefused(TargetFile);
        }
    } else if (RetryIfReadOnly(TargetFile, [&] {
                   return target.Create(TargetFile, fs::File::Existing::Truncate);
               })) {
        return TargetRefused(TargetFile);
    }

    if (CopyContent(source, target, chunk))
        return false;
    ++SyncProgress.CopiedFiles;
    bool stopped = SyncProgress.SyncAbort;
    if (!stopped)
        target.CopyTimeFrom(source);
    target.Close();
    source.Close();
    if (stopped)
        return true; // a stopped replacement leaves the old target: the temporary file goes

    std::int32_t attr = 0;
    bool haveAttr = !fs::GetAttributes(SourceFile, attr);
    if (!replacing) {
        if (haveAttr)
            fs::SetAttributes(TargetFile, attr);
        return true;
    }
    if (haveAttr)
        fs::SetAttributes(tempFile, attr);
    if (RetryIfReadOnly(TargetFile, [&] { return fs::ReplaceFile(tempFile, TargetFile); }))
        return TargetRefused(TargetFile);
    tempFile.clear();
    return true;
}

} // namespace

CopyBufferScope::CopyBufferScope() {
    if (CopyBuffer == nullptr) {
        Owned = std::make_unique_for_overwrite<char[]>(CopyBufferSize);
        CopyBuffer = Owned.get();
        KernelCopyUsable = true;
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

PathString CopyTempPathBeside(const PathString& targetFile) {
    return TempPathBeside(targetFile);
}

bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile) {
    SyncProgress.CurrentPath.Set(PathToText(SourceFile));
    if (SourceFile == TargetFile)
        return false;
    PathString tempFile;
    bool result = false;
    try {
        CopyBufferScope buffer;
        result = CopyInto(SourceFile, TargetFile, tempFile);
    } catch (...) {
        result = false;
    }
    if (!tempFile.empty())
        fs::DeleteFile(tempFile);
    return result;
}

} // namespace varnholt
