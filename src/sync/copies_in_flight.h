#pragma once

// Copies in flight. On a network target most of a small file's copy is waiting for answers
// (create, write, set the time, set the mode, close, rename), so a run hands its file copies to
// a few workers and the walk goes on deciding on its own thread. What a run does stays as it
// was, step for step: the walk tells each copy in its order, deletes and creates folders
// itself, and every folder level waits for its copies before its result is known. The run
// log reads as if the copies had been made one after the other: each copy in flight writes
// its lines into the place in the run log it was given when it began (see run_log.h).

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/run_log.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace varnholt {

using platform::PathString;

// How many copies a run keeps in flight, from 1 to MaxTransfers.
inline constexpr int MaxTransfers = 64;
// Onto a network share or a FUSE mount the round trips dominate: more copies overlap them.
// Measured onto an SFTP mount at 1 ms round trip (1,000 files in 50 folders): 15.3 s one at
// a time, 7.7 s with 8, 6.2 s with 16, 6.2 s with 32.
inline constexpr int NetworkTransfers = 16;
// Onto a local disk a copy hardly waits: measured on ext4 (10,000 files, warm cache), more
// copies at once gained nothing (0.55 s one at a time, 0.56 s with two, 0.61 s with four).
inline constexpr int LocalDiskTransfers = 1;
// The copies in flight of a run that asks for no number itself; 0 lets the target's kind
// decide. Set once for the process (the program's setting, the tests' choice).
extern std::atomic<int> DefaultTransfers;
// The copies in flight of a run onto TargetFolder that asks for `asked` (0: no number).
int TransfersFor(int asked, const PathString& TargetFolder);

// What became of one copy: made (or stopped), failed, or failed for want of room on the target,
// where alone it may still fit.
enum class CopyOutcome { Copied, Failed, TargetFull };

class SyncRun;

// The workers of one run.
class CopyWorkers {
public:
    explicit CopyWorkers(int count);
    ~CopyWorkers();
    CopyWorkers(const CopyWorkers&) = delete;
    CopyWorkers& operator=(const CopyWorkers&) = delete;

    // Hands a task to the workers. Waits while as many tasks wait as there are workers: a
    // folder of 100,000 files never queues 100,000 copies.
    void Queue(std::function<void()> task);

    // Makes one copy on a worker, its run-log lines going to `place`. Once a copy has found
    // the target full, the copies go one at a time, and one that failed so beside others is
    // made once more alone: a file that fits alone is backed up (a share near its quota). A
    // failed try leaves nothing under the target's name, so the try alone starts as the first
    // did.
    bool Copy(const std::function<CopyOutcome()>& copy, RunLog::Place& place);

private:
    void Work();

    std::mutex Guard;
    std::condition_variable TaskReady;
    std::condition_variable RoomReady;
    std::deque<std::function<void()>> Tasks;
    bool Ending = false;
    std::size_t Limit;
    // Copies side by side hold it shared, a copy alone holds it whole.
    std::shared_mutex Together;
    std::atomic<bool> OneAtATime{false};
    std::vector<std::thread> Threads;
};

// One file of a folder level to copy. Step: the comparison of the walk's step that the copy
// is, for the walk's line when it fails; none for a file of a new folder tree, whose failure
// the walk tells at the tree.
struct FileToCopy {
    PathString Source;
    PathString Target;
    std::optional<int> Step;
};

// The copies of one folder level in flight into its target folder. Without workers (one copy
// at a time, a dry run) each copy is made at once, as before.
//
// A read-only backup folder (the copy of a read-only source folder) is opened once, before the
// level's first copy, and gets its mode back once its copies have settled, whatever the number
// in flight: a copy that gave it back after its own change would close it under the others.
class CopiesInFlight {
public:
    CopiesInFlight(SyncRun& run, PathString sourceFolder, PathString targetFolder,
                   const platform::TargetCapabilities& kept)
        : Run(run), SourceFolder(std::move(sourceFolder)), Folder(std::move(targetFolder)),
          Kept(kept) {}
    // A level never ends with its copies still running: they refer to it.
    ~CopiesInFlight();
    CopiesInFlight(const CopiesInFlight&) = delete;
    CopiesInFlight& operator=(const CopiesInFlight&) = delete;

    // Copies the file, on a worker where there are workers, in the place in the run log that
    // it is given now. A copy in flight that fails writes its step's line there and looks
    // whether the job's target has gone; the level fails. False only for a copy made at once
    // that failed.
    bool Start(FileToCopy file);

    // Waits for every copy of the level; true when none of them failed.
    bool Settle();

private:
    void CopyInPlace(const FileToCopy& file, RunLog::Place& place);
    void Finish(bool copied);
    void OpenFolder();

    SyncRun& Run;
    const PathString SourceFolder;
    const PathString Folder;
    const platform::TargetCapabilities& Kept; // what the target folder's file system keeps
    bool FolderLooked = false;                // the walk's own, as the one below
    bool FolderOpened = false;
    std::int32_t FolderAttr = 0;
    std::mutex Guard;
    std::condition_variable AllDone;
    std::size_t Running = 0;
    std::size_t Failures = 0;
};

} // namespace varnholt
