// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/copies_in_flight.h"

#include "platform/target_capabilities.h"
#include "sync/file_copy.h"
#include "sync/run_log.h"
#include "sync/sync_progress.h"
#include "sync/sync_run.h"

#include <algorithm>
#include <utility>

namespace varnholt {

std::atomic<int> DefaultTransfers{0};

// The run's own number wins; failing that the process default; failing that the target's kind (1
// onto a local disk, 16 otherwise). Each is capped at MaxTransfers, so asking for 100 gives 64.
int TransfersFor(int asked, const PathString& TargetFolder) {
    int count = asked > 0 ? asked : DefaultTransfers.load();
    if (count <= 0)
        count = platform::OnLocalDisk(TargetFolder) ? LocalDiskTransfers : NetworkTransfers;
    return std::min(count, MaxTransfers);
}

// Limit is both the number of workers and the most tasks the queue holds, so Queue blocks once as
// many copies wait as there are workers.
CopyWorkers::CopyWorkers(int count) : Limit(static_cast<std::size_t>(count)) {
    Threads.reserve(Limit);
    for (std::size_t i = 0; i < Limit; ++i)
        Threads.emplace_back([this] { Work(); });
}

// Work returns only when Ending is set and the queue is empty, so every task already queued still
// runs before the joins return.
CopyWorkers::~CopyWorkers() {
    {
        std::lock_guard lock(Guard);
        Ending = true;
    }
    TaskReady.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

void CopyWorkers::Queue(std::function<void()> task) {
    std::unique_lock lock(Guard);
    RoomReady.wait(lock, [this] { return Tasks.size() < Limit; });
    Tasks.push_back(std::move(task));
    // Unlocking before the notify lets the woken worker take the lock at once.
    lock.unlock();
    TaskReady.notify_one();
}

bool CopyWorkers::Copy(const std::function<CopyOutcome()>& copy, RunLog::Place& place) {
    // Once OneAtATime is set, each copy holds Together whole and so waits until every copy beside
    // it has finished.
    if (OneAtATime) {
        std::unique_lock alone(Together);
        return copy() == CopyOutcome::Copied;
    }
    CopyOutcome outcome;
    {
        std::shared_lock beside(Together);
        outcome = copy();
    }
    if (outcome != CopyOutcome::TargetFull || SyncProgress.SyncAbort)
        return outcome == CopyOutcome::Copied;
    // The others in flight took the room this copy needed: its try counts for nothing.
    place.Clear();
    // exchange returns the old value, so only the copy that switches the run to one at a time
    // writes the line.
    if (!OneAtATime.exchange(true))
        place.Add(OneCopyAtATimeLine);
    // The whole lock waits for every shared holder to finish; the retry then has the room to
    // itself.
    std::unique_lock alone(Together);
    return copy() == CopyOutcome::Copied;
}

void CopyWorkers::Work() {
    CopyBufferScope buffer; // each worker reads and writes through its own
    while (true) {
        std::unique_lock lock(Guard);
        TaskReady.wait(lock, [this] { return Ending || !Tasks.empty(); });
        // Woken with an empty queue means Ending was set: the worker ends.
        if (Tasks.empty())
            return;
        std::function<void()> task = std::move(Tasks.front());
        Tasks.pop_front();
        lock.unlock();
        // Taking a task frees a slot, which wakes one Queue waiting for room.
        RoomReady.notify_one();
        task();
    }
}

LevelResult::~LevelResult() {
    // A result still to come that was never waited for nor given a Then still holds the walk's
    // hold on the level; it is given up here so the level can settle.
    if (Open != nullptr)
        Open->Release();
}

bool LevelResult::Wait() {
    if (Open == nullptr)
        return Value;
    // Moving Open out keeps the destructor from releasing the walk's hold a second time.
    const std::shared_ptr<CopiesInFlight> level = std::move(Open);
    level->Release();
    std::unique_lock lock(level->Board.Guard);
    // Settle sets Done under this lock and notifies Settled, so the wait cannot miss it.
    level->Board.Settled.wait(lock, [&level] { return level->Done; });
    return level->Result;
}

void LevelResult::Then(std::function<void(bool)> settled) {
    if (Open == nullptr) {
        settled(Value);
        return;
    }
    const std::shared_ptr<CopiesInFlight> level = std::move(Open);
    {
        std::lock_guard lock(level->Board.Guard);
        // Then is stored before the hold goes: if this Release is the last, Settle runs on this
        // thread and must find it.
        level->Then = std::move(settled);
    }
    level->Release();
}

std::shared_ptr<CopiesInFlight> CopiesInFlight::Begin(SyncRun& run, PathString sourceFolder,
                                                      PathString targetFolder,
                                                      const platform::TargetCapabilities& kept,
                                                      std::shared_ptr<CopiesInFlight> up) {
    {
        OpenLevels& board = run.Levels;
        std::unique_lock lock(board.Guard);
        // The lock is dropped before the constructor runs, since it takes the same non-recursive
        // mutex.
        board.Settled.wait(lock, [&board] { return board.Left < MaxLeftLevels; });
    }
    return std::make_shared<CopiesInFlight>(run, std::move(sourceFolder), std::move(targetFolder),
                                            kept, std::move(up));
}

CopiesInFlight::CopiesInFlight(SyncRun& run, PathString sourceFolder, PathString targetFolder,
                               const platform::TargetCapabilities& kept,
                               std::shared_ptr<CopiesInFlight> up)
    : Run(run), Board(run.Levels), SourceFolder(std::move(sourceFolder)),
      Folder(std::move(targetFolder)), Kept(kept), Up(std::move(up)) {
    std::lock_guard lock(Board.Guard);
    ++Board.Unsettled;
    if (Up != nullptr)
        ++Up->Holds;
}

void CopiesInFlight::OpenFolder() {
    if (FolderLooked)
        return;
    FolderLooked = true;
    // Settle puts FolderAttr back only where FolderOpened is set.
    FolderOpened = !platform::GetAttributes(Folder, FolderAttr) &&
                   platform::IsReadOnly(FolderAttr) && !platform::MakeWritable(Folder);
}

bool CopiesInFlight::Start(FileToCopy file) {
    OpenFolder();
    CopyWorkers* workers = Run.Workers();
    if (workers == nullptr)
        return Run.CopyFile(file.Source, file.Target, Run.Log, Kept) == CopyOutcome::Copied;
    RunLog::Place& place = Run.Log.Hold();
    {
        std::lock_guard lock(Board.Guard);
        // The copy's own hold, taken before queuing, keeps the level from settling while the copy
        // waits; the lambda's shared_from_this keeps it alive.
        ++Holds;
    }
    try {
        workers->Queue([level = shared_from_this(), &place, file = std::move(file)] {
            level->CopyInPlace(file, place);
        });
    } catch (...) {
        // Out of memory before the copy could be queued: it counts as failed, and its place
        // in the log is given up.
        Run.Log.Fill(place);
        {
            std::lock_guard lock(Board.Guard);
            CopyFailed = true;
        }
        Release();
        throw;
    }
    // A queued copy's failure shows only when the level settles.
    return true;
}

void CopiesInFlight::CopyInPlace(const FileToCopy& file, RunLog::Place& place) {
    bool copied = true;
    try {
        // A stop leaves the copies not begun yet; those begun stop at their next check.
        copied = SyncProgress.SyncAbort ||
                 Run.Workers()->Copy(
                     [&] { return Run.CopyFile(file.Source, file.Target, place, Kept); }, place);
        if (!copied && file.Step)
            LogStepLine(place, *file.Step, SourceFolder, Folder);
        if (!copied)
            Run.TargetGone(place);
    } catch (...) {
        copied = false; // the copy says why itself; only its failure line can throw here
    }
    Run.Log.Fill(place);
    if (!copied) {
        std::lock_guard lock(Board.Guard);
        CopyFailed = true;
    }
    Release();
}

LevelResult CopiesInFlight::Leave(bool result, bool ended, std::function<void(bool)> settled) {
    {
        std::lock_guard lock(Board.Guard);
        WalkResult = result;
        Ended = ended;
        OwnEnd = std::move(settled);
        // Holds above 1 means copies or levels below are still open. A failed walk is counted as
        // left open yet returns false at once.
        if (Holds > 1) {
            ++Board.Left;
            LeftOpen = true;
            // A failure known now fails the level whatever its copies do; otherwise the
            // result is still to come, and the walk's hold on the level goes with it.
            if (result)
                return LevelResult(shared_from_this());
        }
    }
    Release();
    // Holds was 1: the Release above settled the level on this thread. With no copies and no
    // levels below, Result is set before the lock below is taken.
    if (!result)
        return false;
    std::lock_guard lock(Board.Guard);
    return Result; // settled just now, on this thread
}

void CopiesInFlight::Abandon() {
    {
        std::lock_guard lock(Board.Guard);
        WalkResult = false;
        Ended = true;
    }
    Release();
}

void CopiesInFlight::BelowFailed() {
    std::lock_guard lock(Board.Guard);
    LevelBelowFailed = true;
}

void CopiesInFlight::Release() {
    // Settle runs outside the lock, as it takes the lock itself and runs callbacks.
    std::unique_lock lock(Board.Guard);
    if (--Holds == 0) {
        lock.unlock();
        Settle();
    }
}

void CopiesInFlight::Settle() {
    bool result = false;
    std::function<void(bool)> ownEnd;
    std::function<void(bool)> then;
    {
        std::lock_guard lock(Board.Guard);
        // For example, a walk that succeeded with one copy failed gives false, but true if the
        // walk Ended early; any failure below always gives false.
        result = WalkResult && !LevelBelowFailed && (Ended || !CopyFailed);
        ownEnd = std::move(OwnEnd);
        then = std::move(Then);
    }
    if (FolderOpened)
        platform::SetAttributes(Folder, FolderAttr);
    try {
        // OwnEnd runs before Then, so the level's own line is written before the level above
        // learns the result.
        if (ownEnd)
            ownEnd(result);
        if (then)
            then(result);
    } catch (...) {
        // Out of memory for a line: the result stands without it.
    }
    {
        // Told under the lock: once the last level has settled the run may end, and its
        // board with it.
        std::lock_guard lock(Board.Guard);
        Result = result;
        Done = true;
        if (LeftOpen)
            --Board.Left;
        --Board.Unsettled;
        Board.Settled.notify_all();
    }
    // The parent's hold goes only after Done is set, so a parent never settles before its child;
    // this Release may settle levels further up in turn.
    if (Up != nullptr)
        Up->Release();
}

} // namespace varnholt
