// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/file_list.h"

#include "platform/fault_injection.h"
#include "platform/name_order.h"
#include "sync/compare.h"
#include "sync/file_copy.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

namespace varnholt {

CompactText::CompactText(std::string_view text) {
    *this = text;
}

CompactText& CompactText::operator=(std::string_view text) {
    if (text.empty()) {
        Bytes.reset();
        return *this;
    }
    const std::size_t length = text.size();
    auto bytes = std::make_unique_for_overwrite<char[]>(sizeof length + length);
    std::memcpy(bytes.get(), &length, sizeof length);
    std::memcpy(bytes.get() + sizeof length, text.data(), length);
    Bytes = std::move(bytes);
    return *this;
}

std::string_view CompactText::View() const {
    if (Bytes == nullptr)
        return {};
    std::size_t length = 0;
    std::memcpy(&length, Bytes.get(), sizeof length);
    return {Bytes.get() + sizeof length, length};
}

namespace {

// Sorts the entries in the order of CompareFileObj. An entry is large, so their places are
// sorted first and each entry then moves once to its own.
void SortEntries(std::vector<TZanFileObj>& items) {
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&items](std::uint32_t a, std::uint32_t b) {
        return CompareFileObj(items[a], items[b]) < 0;
    });
    // Place i takes the entry at order[i]: each cycle of the permutation moves round once.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        TZanFileObj held = std::move(items[start]);
        std::uint32_t place = start;
        while (order[place] != start) {
            const std::uint32_t from = order[place];
            items[place] = std::move(items[from]);
            order[place] = place;
            place = from;
        }
        items[place] = std::move(held);
        order[place] = place;
    }
}

} // namespace

TZanFileList::TZanFileList(const PathString& Path) {
    // A listing holds one entry per name of the folder: where memory runs out, it is here.
    if (platform::CheckFault(platform::FaultPoint::Allocation))
        throw std::bad_alloc();
    platform::FolderReader reader;
    ReadError = reader.Open(Path);
    if (ReadError)
        return;
    Self = reader.Identity();
    const platform::NameSortKeyMaker keys;
    std::string key;
    // The key of the entry's name, where it is not the name itself.
    auto keyOf = [&keys, &key](const PathString& name) {
        keys.Make(name, key);
        return key == name ? std::string_view() : std::string_view(key);
    };
    // Room for a usual folder at once: growing one entry at a time moves every entry again.
    Items.reserve(32);
    platform::EntryInfo entry;
    while (!SyncProgress.SyncAbort && reader.Next(entry)) {
        if (!entry.IsFolder && IsCopyTempName(entry.Name)) {
            TempFiles.push_back(std::move(entry.Name));
            continue;
        }
        if (entry.LinkError || entry.NotReadable) {
            TZanFileObj item;
            item.ItemType = entry.IsFolder ? u'D' : u'F';
            item.SortKey = keyOf(entry.Name);
            item.Name = std::move(entry.Name);
            item.IsLink = entry.IsLink;
            Unread.push_back(
                {std::move(item), entry.LinkError ? entry.LinkError : entry.NotReadable});
            continue;
        }
        TZanFileObj& item = Items.emplace_back();
        item.ItemType = entry.IsFolder ? u'D' : u'F';
        item.Time = entry.Time;
        item.Size = entry.Size;
        item.Attr = entry.Attr;
        item.SortKey = keyOf(entry.Name);
        item.Name = std::move(entry.Name);
        item.IsLink = entry.IsLink;
        item.ExactTime = entry.ExactTime;
    }
    if (reader.Error()) {
        ReadError = reader.Error();
        Items.clear();
        TempFiles.clear();
        Unread.clear();
        return;
    }
    if (!SyncProgress.SyncAbort)
        SortEntries(Items);
}

std::size_t TZanFileList::Find(char16_t ItemType, const TZanFileObj& Named) const {
    auto found = std::lower_bound(Items.begin(), Items.end(), Named,
                                  [ItemType](const TZanFileObj& item, const TZanFileObj& named) {
                                      return CompareAs(ItemType, named, item) > 0;
                                  });
    if (found == Items.end() || CompareAs(ItemType, Named, *found) != 0)
        return Items.size();
    return static_cast<std::size_t>(found - Items.begin());
}

} // namespace varnholt
