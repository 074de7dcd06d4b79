#pragma once

// The second listing of a folder pair, read on a thread of its own while the walk reads the
// first. One thread serves a whole run: starting a thread for each folder would cost about as
// much as listing a small folder.

#include "sync/file_list.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace varnholt {

class ListingHelper {
public:
    ListingHelper();
    ~ListingHelper();
    ListingHelper(const ListingHelper&) = delete;
    ListingHelper& operator=(const ListingHelper&) = delete;

    // Begins listing Folder; Take gives the listing. One listing at a time: a listing begun
    // and never taken (its level ended by an exception) is passed over.
    void Start(const PathString& Folder);
    // Waits for the listing begun last; what the listing threw is thrown here.
    TZanFileList Take();

private:
    void Serve();

    std::mutex Guard;
    std::condition_variable Changed;
    std::optional<PathString> Request;
    std::optional<TZanFileList> Listing;
    std::exception_ptr Thrown;
    unsigned Asked = 0;  // the number of the listing begun last
    unsigned Served = 0; // the number of the listing in Listing or Thrown
    bool Ending = false;
    std::thread Thread;
};

} // namespace varnholt
