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

int TransfersFor(int asked, const PathString& TargetFolder) {
    int count = asked > 0 ? asked : DefaultTransfers.load();
    if (count <= 0)
        count = platform::OnLocalDisk(TargetFolder) ? LocalDiskTransfers : NetworkTransfers;
    return std::min(count, MaxTransfers);
}

CopyWorkers::CopyWorkers(int count) : Limit(static_cast<std::size_t>(count)) {
    Threads.reserve(Limit);
    for (std::size_t i = 0; i < Limit; ++i)
        Threads.emplace_back([this] { Work(); });
}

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
    lock.unlock();
    TaskReady.notify_one();
}

bool CopyWorkers::Copy(const std::function<CopyOutcome()>& copy, RunLog::Place& place) {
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
    if (!OneAtATime.exchange(true))
        place.Add(OneCopyAtATimeLine);
    std::unique_lock alone(Together);
    return copy() == CopyOutcome::Copied;
}

void CopyWorkers::Work() {
    CopyBufferScope buffer; // each worker reads and writes through its own
    while (true) {
        std::unique_lock lock(Guard);
        TaskReady.wait(lock, [this] { return Ending || !Tasks.empty(); });
        if (Tasks.empty())
            return;
        std::function<void()> task = std::move(Tasks.front());
        Tasks.pop_front();
        lock.unlock();
        RoomReady.notify_one();
        task();
    }
}

CopiesInFlight::~CopiesInFlight() {
    Settle();
    if (FolderOpened)
        platform::SetAttributes(Folder, FolderAttr);
}

void CopiesInFlight::OpenFolder() {
    if (FolderLooked)
        return;
    FolderLooked = true;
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
        std::lock_guard lock(Guard);
        ++Running;
    }
    try {
        workers->Queue([this, &place, file = std::move(file)] { CopyInPlace(file, place); });
    } catch (...) {
        // Out of memory before the copy could be queued: it counts as failed, and its place
        // in the log is given up.
        Run.Log.Fill(place);
        Finish(false);
        throw;
    }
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
    Finish(copied);
}

void CopiesInFlight::Finish(bool copied) {
    std::lock_guard lock(Guard);
    if (!copied)
        ++Failures;
    // Told under the lock: once Running is 0 the level may end and this object with it.
    if (--Running == 0)
        AllDone.notify_all();
}

bool CopiesInFlight::Settle() {
    std::unique_lock lock(Guard);
    AllDone.wait(lock, [this] { return Running == 0; });
    return Failures == 0;
}

} // namespace varnholt
