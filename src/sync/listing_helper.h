// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Folder listings read on threads of their own while the walk goes on: the second listing of
// a folder pair while the walk reads the first, and onto a network target the listings of the
// folders the walk comes to next, several at once. A thread started for each folder would cost
// about as much as listing a small folder, so the threads serve a whole run.

#include "sync/file_list.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varnholt {

// The listings read ahead that a run holds at most, taken or not. A listing of a large folder
// holds an entry for each of its files, so reading far ahead costs memory for little: the walk
// needs only the next few folders' listings while it deals with this one. Eight keeps four
// folder pairs ahead, enough to cover the round trips of a network mount.
inline constexpr std::size_t MaxListingsAhead = 8;
// The listings read at once onto a network target: a mount answers several requests in one
// round trip's time.
inline constexpr int NetworkListings = 4;

class ListingHelper {
public:
    ListingHelper();
    ~ListingHelper();
    ListingHelper(const ListingHelper&) = delete;
    ListingHelper& operator=(const ListingHelper&) = delete;

    // From now on reads ahead, up to `threads` listings at once. Before the walk begins.
    void ReadAhead(int threads);
    bool ReadsAhead() const { return Threads.size() > 1; }

    // Begins listing Folder, before any listing read ahead, unless it is begun already.
    void Start(const PathString& Folder);
    // Begins listing Folder for later, where the run reads ahead and holds fewer than
    // MaxListingsAhead such listings; false where it holds as many.
    bool Ahead(const PathString& Folder);
    // The listing of Folder: the one begun, waited for, or where none was begun, read now on
    // this thread. What the listing threw is thrown here.
    TZanFileList Take(const PathString& Folder);
    // A listing begun ahead that the walk will not take (it ended the folder early, or passed
    // the folder by) is let go.
    void Forget(const PathString& Folder);

private:
    struct Listing {
        PathString Folder;
        bool Early = false; // begun ahead
        bool Begun = false;
        bool Forgotten = false;
        std::optional<TZanFileList> Result;
        std::exception_ptr Thrown;
        bool Done() const { return Result.has_value() || Thrown != nullptr; }
    };
    std::list<Listing>::iterator Find(const PathString& Folder);
    void Serve();

    std::mutex Guard;
    std::condition_variable Changed;
    std::list<Listing> Listings; // in the order they are to be read
    std::size_t Early = 0;       // of those, the ones begun ahead
    bool Ending = false;
    std::vector<std::thread> Threads;
};

// The listings that one folder level wants read ahead, the folders below it in the walk's
// order: asked for as room comes, and those not taken let go with the level.
class ListingsAhead {
public:
    explicit ListingsAhead(ListingHelper& lister) : Lister(lister) {}
    ~ListingsAhead();
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    void Want(PathString Folder);
    // Asks for the next ones wanted while the helper has room.
    void Refill();

private:
    ListingHelper& Lister;
    std::vector<PathString> Wanted;
    std::size_t Next = 0; // the first of Wanted not asked for yet
};

} // namespace varnholt
