#include "sync/file_list.h"

#include "platform/fault_injection.h"
#include "platform/name_order.h"
#include "sync/compare.h"
#include "sync/file_copy.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <new>

namespace varnholt {
TZanFileList::TZanFileList(const PathString& Path) {
    // A listing holds one entry per name of the folder: where memory runs out, it is here.
    if (platform::CheckFault(platform::FaultPoint::Allocation))
        throw std::bad_alloc();
    platform::FolderReader reader;
    ReadError = reader.Open(Path);
    if (ReadError)
        return;
    Self = reader.Identity();
    platform::EntryInfo entry;
    while (!SyncProgress.SyncAbort && reader.Next(entry)) {
        if (!entry.IsFolder && IsCopyTempName(entry.Name)) {
            TempFiles.push_back(std::move(entry.Name));
            continue;
        }
        if (entry.LinkError || entry.NotReadable) {
            TZanFileObj item;
            item.ItemType = entry.IsFolder ? u'D' : u'F';
            item.SortKey = platform::MakeNameSortKey(entry.Name);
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
        item.SortKey = platform::MakeNameSortKey(entry.Name);
        item.Name = std::move(entry.Name);
        item.IsLink = entry.IsLink;
        item.ExactTime = entry.ExactTime;
        item.NotReadable = entry.NotReadable;
    }
    if (reader.Error()) {
        ReadError = reader.Error();
        Items.clear();
        TempFiles.clear();
        Unread.clear();
        return;
    }
    if (!SyncProgress.SyncAbort)
        std::sort(Items.begin(), Items.end(), [](const TZanFileObj& a, const TZanFileObj& b) {
            return CompareFileObj(a, b) < 0;
        });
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
