// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Copies in flight. On a network target most of a small file's copy is waiting for answers
// (create, write, set the time, set the mode, close, rename), so a run hands its file copies to
// a few workers and the walk goes on deciding on its own thread. What a run does stays as it
// was, step for step: the walk tells each copy in its order and deletes and creates folders
// itself. Nor does the walk wait at the end of a folder for the folder's copies: it goes on
// listing and comparing the next folders, and the folder's result settles later, up the tree,
// once its copies and the folders below it have settled. The run log reads as if the copies
// had been made one after the other and every folder had waited for them: each copy in flight
// writes its lines into the place in the run log it was given when it began, and a folder
// whose result comes later writes the walk's line for it in the place where its walk ended
// (see run_log.h).

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/run_log.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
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

// The levels of a run whose results are still to come, and the one lock that their counts
// share.
struct OpenLevels {
    std::mutex Guard;
    std::condition_variable Settled; // a level's result has come
    std::size_t Left = 0;            // levels the walk has left whose result is still to come
    std::size_t Unsettled = 0;       // levels begun whose result is still to come
};

// The walk leaves at most this many folder levels behind it whose results are still to come
// (their copies in flight, or those of folders below them); the next level waits for one of them
// to settle. Each holds little (two paths and its counts), and the copies behind them are bounded
// by the workers' queue already, but a deep tree of one small file per folder would otherwise
// leave a level open for every folder the copies lag behind: this keeps the memory of those
// results, about 200 bytes each, bounded whatever the tree.
inline constexpr std::size_t MaxLeftLevels = 1024;

class CopiesInFlight;

// A level's result: known when the walk leaves the level, or still to come where copies of it,
// or of levels below it, are in flight. One still to come holds the level open until it is
// waited for or given what to do with the result.
class LevelResult {
public:
    LevelResult(bool known) : Value(known) {} // NOLINT: a known result reads as the bool it is
    explicit LevelResult(std::shared_ptr<CopiesInFlight> open) : Open(std::move(open)) {}
    LevelResult(LevelResult&&) noexcept = default;
    LevelResult& operator=(LevelResult&&) = delete;
    LevelResult(const LevelResult&) = delete;
    ~LevelResult();

    bool Known() const { return Open == nullptr; }
    // The result, waited for where it is still to come. Walk thread only.
    bool Wait();
    // Hands the result to `settled`, which runs once it has come, on the thread that settles
    // the level; before the level above it can settle.
    void Then(std::function<void(bool)> settled);

private:
    std::shared_ptr<CopiesInFlight> Open;
    bool Value = false;
};

// The copies of one folder level in flight into its target folder, and the level's result until
// it is known. Without workers (one copy at a time, a dry run) each copy is made at once, as
// before, and a level's result is known when the walk leaves it.
//
// A read-only backup folder (the copy of a read-only source folder) is opened once, before the
// level's first copy, and gets its mode back once its copies have settled, whatever the number
// in flight: a copy that gave it back after its own change would close it under the others.
class CopiesInFlight : public std::enable_shared_from_this<CopiesInFlight> {
public:
    // A level that begins now below `up` (none at the top of a walk); it holds `up` open until it
    // has settled. Waits while the walk has left MaxLeftLevels levels open.
    static std::shared_ptr<CopiesInFlight> Begin(SyncRun& run, PathString sourceFolder,
                                                 PathString targetFolder,
                                                 const platform::TargetCapabilities& kept,
                                                 std::shared_ptr<CopiesInFlight> up);
    CopiesInFlight(SyncRun& run, PathString sourceFolder, PathString targetFolder,
                   const platform::TargetCapabilities& kept, std::shared_ptr<CopiesInFlight> up);
    CopiesInFlight(const CopiesInFlight&) = delete;
    CopiesInFlight& operator=(const CopiesInFlight&) = delete;

    // Copies the file, on a worker where there are workers, in the place in the run log that
    // it is given now. A copy in flight that fails writes its step's line there and looks
    // whether the job's target has gone; the level fails. False only for a copy made at once
    // that failed.
    bool Start(FileToCopy file);

    // The walk leaves the level with its own result. Ended: the walk ended early (a stop, the
    // target gone), where the failures of the level's own copies do not count, as the level
    // never waited for them. Settled runs once the level's copies and the levels below it have
    // settled, with the level's result, before whoever waits for that result learns it.
    LevelResult Leave(bool result, bool ended, std::function<void(bool)> settled = {});
    // The walk leaves the level without a result of its own (an exception passing through).
    void Abandon();
    // A level below whose result came after the walk went on failed: so does this level.
    void BelowFailed();

private:
    friend class LevelResult;
    void CopyInPlace(const FileToCopy& file, RunLog::Place& place);
    // One hold on the level less; the last one settles it.
    void Release();
    void Settle();
    void OpenFolder();

    SyncRun& Run;
    OpenLevels& Board;
    const PathString SourceFolder;
    const PathString Folder;
    const platform::TargetCapabilities& Kept; // what the target folder's file system keeps
    const std::shared_ptr<CopiesInFlight> Up;
    bool FolderLooked = false; // the walk's own, as the one below
    bool FolderOpened = false;
    std::int32_t FolderAttr = 0;
    // Under Board.Guard: what holds the level open (its walk, its copies running, the levels
    // below it, a result still to come), and what it knows of its result so far.
    std::size_t Holds = 1;
    bool WalkResult = true;
    bool Ended = false;
    bool LeftOpen = false; // counted in Board.Left
    bool CopyFailed = false;
    bool LevelBelowFailed = false;
    bool Done = false;
    bool Result = false; // once Done
    std::function<void(bool)> OwnEnd;
    std::function<void(bool)> Then;
};

} // namespace varnholt
