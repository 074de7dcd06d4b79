// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The listing of one folder level as the walk sees it, sorted in the engine's order: folders
// before files, names in the locale's order ignoring case, the file system's own name rule
// breaking ties.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace varnholt {

using platform::PathString;

// A text held in one allocation of its own length behind one pointer, none where it is empty:
// what a listing keeps beside most names is nothing.
class CompactText {
public:
    CompactText() = default;
    explicit CompactText(std::string_view text);
    CompactText(const CompactText& other) : CompactText(other.View()) {}
    CompactText(CompactText&&) noexcept = default;
    CompactText& operator=(const CompactText& other) { return *this = other.View(); }
    CompactText& operator=(CompactText&&) noexcept = default;
    CompactText& operator=(std::string_view text);

    bool empty() const { return Bytes == nullptr; }
    std::string_view View() const;

private:
    std::unique_ptr<char[]> Bytes; // the length, then the text
};

// The fields are in an order that leaves no gaps: a listing of a large folder holds very many.
class TZanFileObj {
public:
    std::int64_t Size = 0;
    platform::UtcTime ExactTime; // the last-write time as the file system keeps it
    PathString Name;
    // The locale's case-insensitive key of Name, built once; empty where the key is the name
    // itself (a listing leaves it so, to keep one copy of the text).
    CompactText SortKey;
    std::int32_t Time = 0; // last-write time, packed local date-time
    std::int32_t Attr = 0;
    char16_t ItemType = u'F'; // 'D' for a folder, 'F' for anything else
    bool IsLink = false;      // the entry is a link; the other fields describe what it names
    // The listing passes nothing over by attribute.
    static constexpr std::int32_t ExcludeAttr = 0;

    bool IsFolder() const { return ItemType == u'D'; }
    std::string_view Key() const { return SortKey.empty() ? Name : SortKey.View(); }
};

class TZanFileList {
public:
    // Lists the folder Path (with or without a final separator) and sorts the entries,
    // unless SyncAbort stopped the listing. A folder that cannot be read gives an empty
    // listing whose Error tells why, so that "empty" and "unreadable" never look the same.
    explicit TZanFileList(const PathString& Path);

    std::size_t Count() const { return Items.size(); }
    const TZanFileObj& operator[](std::size_t index) const { return Items[index]; }
    std::error_code Error() const { return ReadError; }
    // The folder itself, links followed.
    platform::FolderIdentity Identity() const { return Self; }
    // The entry of the kind ItemType ('D' or 'F') whose name the file system takes for Named's
    // name, or Count() when there is none.
    std::size_t Find(char16_t ItemType, const TZanFileObj& Named) const;
    // Temporary files of an earlier copy that never finished; not part of the listing.
    const std::vector<PathString>& LeftoverTempFiles() const { return TempFiles; }
    // Entries that cannot be read, with why: links that lead nowhere this user can reach (a
    // dangling link, a link into a share that is not mounted) and files kept only in the cloud.
    // Not part of the listing either, but not absent: what stands in the backup under their
    // names is kept.
    struct Unreadable {
        TZanFileObj Entry;
        std::error_code Error;
    };
    const std::vector<Unreadable>& UnreadableEntries() const { return Unread; }
    // Takes out the entries, listed and unreadable alike, that `out` picks; the order stays.
    template <typename Pick> void LeaveOut(Pick out) {
        std::erase_if(Items, out);
        std::erase_if(Unread, [&out](const Unreadable& entry) { return out(entry.Entry); });
    }

private:
    std::vector<TZanFileObj> Items;
    std::vector<PathString> TempFiles;
    std::vector<Unreadable> Unread;
    std::error_code ReadError;
    platform::FolderIdentity Self;
};

} // namespace varnholt
