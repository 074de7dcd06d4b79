// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Everything that can be seen of a folder tree without reading its files: each entry's kind,
// permission bits, size and modification time, the top folder's own included. Two listings that
// are equal mean that nothing in the tree was created, removed, written, touched or given other
// permissions.

#include "support/temp_folder.h"

#include <map>
#include <string>
#include <system_error>

namespace varnholt::test {

// Relative path ("." for the top folder, folders ending with '/') -> what it shows.
using TreeListing = std::map<std::string, std::string>;

inline std::string EntryFacts(const stdfs::path& path) {
    std::error_code error;
    const stdfs::file_status status = stdfs::symlink_status(path, error);
    if (error)
        return "unreadable";
    std::string facts = std::to_string(static_cast<int>(status.type())) + " mode " +
                        std::to_string(static_cast<unsigned>(status.permissions()));
    if (status.type() == stdfs::file_type::symlink)
        return facts + " to " + stdfs::read_symlink(path, error).string();
    if (status.type() == stdfs::file_type::regular)
        facts += " size " + std::to_string(stdfs::file_size(path, error));
    return facts + " time " +
           std::to_string(stdfs::last_write_time(path, error).time_since_epoch().count());
}

inline TreeListing ListTree(const std::string& root) {
    TreeListing listing;
    if (!stdfs::exists(stdfs::symlink_status(root)))
        return listing;
    listing["."] = EntryFacts(root);
    std::error_code error;
    for (auto it = stdfs::recursive_directory_iterator(
             root, stdfs::directory_options::skip_permission_denied, error);
         it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::string relative = stdfs::relative(it->path(), root).generic_string();
        if (it->is_directory() && !it->is_symlink())
            relative += '/';
        listing[relative] = EntryFacts(it->path());
    }
    return listing;
}

// The first few entries in which two listings differ, one a line; empty when they are equal.
inline std::string ListingChanges(const TreeListing& before, const TreeListing& after) {
    std::string changes;
    int told = 0;
    auto tell = [&](const std::string& path, const std::string& from, const std::string& to) {
        if (++told <= 10)
            changes += path + ": " + from + " -> " + to + "\n";
    };
    for (const auto& [path, facts] : before) {
        auto found = after.find(path);
        if (found == after.end())
            tell(path, facts, "gone");
        else if (found->second != facts)
            tell(path, facts, found->second);
    }
    for (const auto& [path, facts] : after)
        if (!before.contains(path))
            tell(path, "none", facts);
    return changes;
}

} // namespace varnholt::test
