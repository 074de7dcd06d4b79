// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/listing_helper.h"

#include <algorithm>
#include <utility>

namespace varnholt {

// The constructor starts exactly one thread. ReadsAhead needs more than one, so until ReadAhead
// adds threads, Ahead refuses and this thread serves only the listings that Start asks for.
ListingHelper::ListingHelper() {
    Threads.emplace_back([this] { Serve(); });
}

// Ending is set under the lock, so a thread between its check and its wait cannot miss the
// wake-up. A thread that is reading finishes that listing before join returns.
ListingHelper::~ListingHelper() {
    {
        std::lock_guard lock(Guard);
        Ending = true;
    }
    Changed.notify_all();
    for (std::thread& thread : Threads)
        thread.join();
}

// The constructor's thread counts toward the total, so ReadAhead(4) adds three threads, and a
// number of one or less adds none.
void ListingHelper::ReadAhead(int threads) {
    while (static_cast<int>(Threads.size()) < threads)
        Threads.emplace_back([this] { Serve(); });
}

// Forgotten entries are skipped, so a new request for the same folder gets a fresh listing while
// the forgotten one is still being read.
std::list<ListingHelper::Listing>::iterator ListingHelper::Find(const PathString& Folder) {
    return std::find_if(Listings.begin(), Listings.end(), [&Folder](const Listing& listing) {
        return !listing.Forgotten && listing.Folder == Folder;
    });
}

void ListingHelper::Start(const PathString& Folder) {
    {
        std::lock_guard lock(Guard);
        if (Find(Folder) != Listings.end())
            return;
        // Before the listings read ahead: the walk waits for this one.
        Listings.push_front(Listing{Folder});
    }
    Changed.notify_all();
}

bool ListingHelper::Ahead(const PathString& Folder) {
    if (!ReadsAhead())
        return false;
    {
        std::lock_guard lock(Guard);
        // Early counts the listings begun ahead that are neither taken nor forgotten, so the cap
        // frees room as Take and Forget lower it.
        if (Early >= MaxListingsAhead)
            return false;
        if (Find(Folder) != Listings.end())
            return true;
        Listing listing{Folder};
        listing.Early = true;
        Listings.push_back(std::move(listing));
        ++Early;
    }
    Changed.notify_all();
    return true;
}

TZanFileList ListingHelper::Take(const PathString& Folder) {
    std::unique_lock lock(Guard);
    auto found = Find(Folder);
    // An entry no thread has begun is dropped and its Early share returned, so no thread reads the
    // same folder a second time.
    if (found == Listings.end() || !found->Begun) {
        // Not begun yet: read here rather than wait for a thread to come to it.
        if (found != Listings.end()) {
            Early -= found->Early ? 1 : 0;
            Listings.erase(found);
        }
        lock.unlock();
        return TZanFileList(Folder);
    }
    // The iterator stays usable while waiting, because std::list iterators survive the insertion
    // and removal of other entries.
    Changed.wait(lock, [found] { return found->Done(); });
    Listing listing = std::move(*found);
    Early -= listing.Early ? 1 : 0;
    Listings.erase(found);
    lock.unlock();
    // An exception thrown on the serving thread reaches the caller here, after the lock is let go.
    if (listing.Thrown != nullptr)
        std::rethrow_exception(listing.Thrown);
    return std::move(*listing.Result);
}

void ListingHelper::Forget(const PathString& Folder) {
    std::lock_guard lock(Guard);
    auto found = Find(Folder);
    // Only listings begun ahead are let go. One asked for through Start waits for its Take.
    if (found == Listings.end() || !found->Early)
        return;
    --Early;
    // One being read goes once its thread is done with it.
    if (found->Begun && !found->Done())
        found->Forgotten = true;
    else
        Listings.erase(found);
}

void ListingHelper::Serve() {
    std::unique_lock lock(Guard);
    while (true) {
        auto next = Listings.end();
        // Serve takes the first entry not yet begun, in list order, so entries that Start put at
        // the front go before those read ahead.
        Changed.wait(lock, [this, &next] {
            next = std::find_if(Listings.begin(), Listings.end(),
                                [](const Listing& listing) { return !listing.Begun; });
            return Ending || next != Listings.end();
        });
        if (Ending)
            return;
        next->Begun = true;
        const PathString folder = next->Folder;
        // The folder is read without the lock, so other threads can take, add or serve listings
        // meanwhile.
        lock.unlock();
        std::optional<TZanFileList> result;
        std::exception_ptr thrown;
        try {
            result.emplace(folder);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        // A forgotten listing has no taker left, so its result is dropped here.
        if (next->Forgotten) {
            Listings.erase(next);
            continue;
        }
        next->Result = std::move(result);
        next->Thrown = thrown;
        // Woken after the lock is let go, the walk does not wait for it again at once.
        lock.unlock();
        Changed.notify_all();
        lock.lock();
    }
}

// Only the folders actually asked for are let go. Forget finds nothing for the ones already taken.
ListingsAhead::~ListingsAhead() {
    for (std::size_t i = 0; i < Next; ++i)
        Lister.Forget(Wanted[i]);
}

void ListingsAhead::Want(PathString Folder) {
    if (Lister.ReadsAhead())
        Wanted.push_back(std::move(Folder));
}

void ListingsAhead::Refill() {
    // Refill stops at the first refusal, so the folders are asked for strictly in walk order.
    while (Next < Wanted.size() && Lister.Ahead(Wanted[Next]))
        ++Next;
}

} // namespace varnholt
