#include "sync/copies_in_flight.h"

#include "platform/target_capabilities.h"
#include "sync/file_copy.h"
#include "sync/run_log.h"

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

CopyWorkers::CopyWorkers(int count)
    : Limit(static_cast<std::size_t>(count)), WalkLinesBefore(RedirectRunLog(this)) {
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
    RedirectRunLog(WalkLinesBefore);
    // Every level has waited for its copies, so every place is filled and written out; what a
    // level cut short by an exception left open still reaches the log.
    for (const LogPlace& place : Places)
        SyncProgress.RunLog.Append(place.Lines);
}

CopyWorkers::LogPlace* CopyWorkers::HoldPlace() {
    std::lock_guard lock(Guard);
    return &Places.emplace_back();
}

void CopyWorkers::FillPlace(LogPlace* place, std::string lines) {
    std::lock_guard lock(Guard);
    place->Lines = std::move(lines);
    place->Open = false;
    while (!Places.empty() && !Places.front().Open) {
        SyncProgress.RunLog.Append(Places.front().Lines);
        Places.pop_front();
    }
}

void CopyWorkers::Add(std::string_view line) {
    std::lock_guard lock(Guard);
    if (Places.empty())
        SyncProgress.RunLog.Append(line);
    else if (Places.back().Open)
        Places.push_back({std::string(line), false});
    else
        Places.back().Lines.append(line);
}

void CopyWorkers::Queue(std::function<void()> task) {
    std::unique_lock lock(Guard);
    RoomReady.wait(lock, [this] { return Tasks.size() < Limit; });
    Tasks.push_back(std::move(task));
    lock.unlock();
    TaskReady.notify_one();
}

bool CopyWorkers::Copy(const std::function<CopyOutcome()>& copy, std::string& lines) {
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
    lines.clear();
    if (!OneAtATime.exchange(true))
        AddLogLine(OneCopyAtATimeLine);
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

namespace {

// The lines of one copy in flight, kept for its place in the log.
struct HeldLines final : RunLogLines {
    void Add(std::string_view line) override { Lines.append(line); }
    std::string Lines;
};

} // namespace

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

bool CopiesInFlight::Start(std::function<CopyOutcome()> copy, std::function<void()> onFailure) {
    OpenFolder();
    if (Workers == nullptr)
        return copy() == CopyOutcome::Copied;
    CopyWorkers::LogPlace* place = Workers->HoldPlace();
    {
        std::lock_guard lock(Guard);
        ++Running;
    }
    try {
        Workers->Queue([this, place, copy = std::move(copy), onFailure = std::move(onFailure)] {
            HeldLines held;
            RunLogLines* before = RedirectRunLog(&held);
            bool copied = true;
            try {
                // A stop leaves the copies not begun yet; those begun stop at their next check.
                copied = SyncProgress.SyncAbort || Workers->Copy(copy, held.Lines);
                if (!copied && onFailure)
                    onFailure();
            } catch (...) {
                copied = false; // the copy says why itself; only its failure line can throw here
            }
            RedirectRunLog(before);
            Workers->FillPlace(place, std::move(held.Lines));
            Finish(copied);
        });
    } catch (...) {
        // Out of memory before the copy could be queued: it counts as failed, and its place
        // in the log is given up.
        Workers->FillPlace(place, {});
        Finish(false);
        throw;
    }
    return true;
}

void CopiesInFlight::Finish(bool copied) {
    std::lock_guard lock(Guard);
    if (!copied)
        ++Failures;
    // Told under the lock: once Running is 0 the level may end and this object with it.
    if (--Running == 0)
        AllDone.notify_all();
}

bool CopiesInFlight::NewFailure() {
    const std::size_t failures = Failures.load();
    if (failures == FailuresSeen)
        return false;
    FailuresSeen = failures;
    return true;
}

bool CopiesInFlight::Settle() {
    std::unique_lock lock(Guard);
    AllDone.wait(lock, [this] { return Running == 0; });
    return Failures == 0;
}

} // namespace varnholt
