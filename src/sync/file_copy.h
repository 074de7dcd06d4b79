// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Copying one file: its content in fixed chunks, then its last-write time and attributes.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/run_log.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

namespace varnholt {

using platform::PathString;

// One byte less than 1 MiB: the buffer's size and the read size for large files.
inline constexpr std::size_t CopyBufferSize = 1048575;
// The read size for files of at most ten buffers.
inline constexpr std::size_t CopyChunkSize = 1048575;
static_assert(CopyChunkSize <= CopyBufferSize, "a chunk must fit the buffer");

// The buffer of this thread's copies in the current run; null between runs. Each thread that
// copies has its own.
extern thread_local char* CopyBuffer;

// Owns this thread's CopyBuffer for the length of one run. A copy made outside a run brings
// its own.
class CopyBufferScope {
public:
    CopyBufferScope();
    ~CopyBufferScope();
    CopyBufferScope(const CopyBufferScope&) = delete;
    CopyBufferScope& operator=(const CopyBufferScope&) = delete;

private:
    std::unique_ptr<char[]> Owned;
};

// How the bytes of a file travel. Kernel: the system copies them from file to file (or the file
// server does), and where it refuses for the two files the copy goes on by read and write and the
// method turns Buffered for the copies after it. Buffered: read into CopyBuffer and written from
// there, chunk by chunk.
enum class CopyMethod { Kernel, Buffered };

// Copies SourceFile to TargetFile. True: copied, or stopped by SyncAbort. False: the copy
// failed, with a line that says why (a target path longer than the system allows among them).
// The data goes into a temporary file beside the target, which takes the target's name once
// its data, time and attributes are there; on a failure or a stop the temporary file goes and
// the old target, or none, stays. A source that changed while it was read is copied again a
// few times; one that changed at every try keeps its older backup where there is one, and
// otherwise is kept as last read, with an older time, so that the next run copies it again;
// the copy fails either way. CopiedFiles counts the copies put in place, CopiedBytes their
// bytes (those of a copy that was not kept show only while it flows).
// TargetFull, where given, tells whether a failed copy failed for want of room on the target.
// The lines that say why a copy failed go to Log. SetAside, where given, takes the old backup
// file away (into the version store) once the new copy is complete, just before the copy takes
// its name; where it fails, the copy fails and the old file stays. Kept tells what the target
// keeps: where a time set on an open file is lost at its close, the time is set once the file
// is closed; where no permission bits are kept, none are set.
using SetOldAside = std::function<std::error_code(const PathString& TargetFile)>;
bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile, CopyMethod& Method,
                  bool* TargetFull = nullptr, LineSink& Log = SharedRunLog(),
                  const SetOldAside& SetAside = {},
                  const platform::TargetCapabilities& Kept = platform::TargetCapabilities{});
// A copy on its own, by the kernel where it can, onto a target that keeps what Kept says.
bool CopyFileData(const PathString& SourceFile, const PathString& TargetFile,
                  const platform::TargetCapabilities& Kept = platform::TargetCapabilities{});

// Temporary files of a copy (and the target probe's file) carry names of one form only we
// make: ".~varnholt.", 16 lower-case hexadecimal digits, ".tmp". One left behind by a crash is
// removed by the next walk of its folder and is never copied; any other name is the user's.
bool IsCopyTempName(const PathString& name);
// A path for a new temporary file beside the target file, with a name of that form.
PathString CopyTempPathBeside(const PathString& targetFile);

} // namespace varnholt
