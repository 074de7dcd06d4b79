#include "sync/listing_helper.h"

#include <utility>

namespace varnholt {

ListingHelper::ListingHelper() : Thread([this] { Serve(); }) {}

ListingHelper::~ListingHelper() {
    {
        std::lock_guard lock(Guard);
        Ending = true;
    }
    Changed.notify_all();
    Thread.join();
}

void ListingHelper::Start(const PathString& Folder) {
    {
        std::lock_guard lock(Guard);
        Request = Folder;
        ++Asked;
    }
    Changed.notify_all();
}

TZanFileList ListingHelper::Take() {
    std::unique_lock lock(Guard);
    Changed.wait(lock,
                 [this] { return Served == Asked && (Listing.has_value() || Thrown != nullptr); });
    if (Thrown != nullptr)
        std::rethrow_exception(std::exchange(Thrown, nullptr));
    TZanFileList listing = std::move(*Listing);
    Listing.reset();
    return listing;
}

void ListingHelper::Serve() {
    std::unique_lock lock(Guard);
    while (true) {
        Changed.wait(lock, [this] { return Ending || Request.has_value(); });
        if (Ending)
            return;
        const PathString folder = std::move(*Request);
        const unsigned number = Asked;
        Request.reset();
        lock.unlock();
        std::optional<TZanFileList> listing;
        std::exception_ptr thrown;
        try {
            listing.emplace(folder);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        Listing = std::move(listing);
        Thrown = thrown;
        Served = number;
        // Woken after the lock is let go, the walk does not wait for it again at once.
        lock.unlock();
        Changed.notify_all();
        lock.lock();
    }
}

} // namespace varnholt
