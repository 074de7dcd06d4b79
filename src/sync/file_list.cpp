#include "sync/file_list.h"

#include "platform/fault_injection.h"
#include "platform/name_order.h"
#include "sync/file_copy.h"
#include "sync/sync_progress.h"

#include <algorithm>
#include <new>

namespace varnholt {
namespace {

// The order of CompareFileObj, with A taken to be of the kind AType.
int CompareAs(char16_t AType, const TZanFileObj& A, const TZanFileObj& B) {
    if (AType != B.ItemType)
        return AType < B.ItemType ? -1 : 1;
    int order = A.SortKey.compare(B.SortKey);
    if (order == 0)
        order = platform::CompareTiedNames(A.Name, B.Name);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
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
    platform::EntryInfo entry;
    while (!SyncProgress.SyncAbort && reader.Next(entry)) {
        if (!entry.IsFolder && IsCopyTempName(entry.Name)) {
            TempFiles.push_back(std::move(entry.Name));
            continue;
        }
        if (entry.LinkError) {
            TZanFileObj link;
            link.SortKey = platform::MakeNameSortKey(entry.Name);
            link.Name = std::move(entry.Name);
            link.IsLink = true;
            Broken.push_back({std::move(link), entry.LinkError});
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
    }
    if (reader.Error()) {
        ReadError = reader.Error();
        Items.clear();
        TempFiles.clear();
        Broken.clear();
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

int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B) {
    return CompareAs(A.ItemType, A, B);
}

bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B) {
    return A.Time != B.Time || A.Size != B.Size ||
           platform::ComparedAttributes(A.Attr) != platform::ComparedAttributes(B.Attr);
}

} // namespace varnholt
