#include "sync/file_list.h"

#include "platform/name_order.h"
#include "sync/file_copy.h"
#include "sync/sync_progress.h"

#include <algorithm>

namespace varnholt {

TZanFileList::TZanFileList(const PathString& Path) {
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
        return;
    }
    if (!SyncProgress.SyncAbort)
        std::sort(Items.begin(), Items.end(), [](const TZanFileObj& a, const TZanFileObj& b) {
            return CompareFileObj(a, b) < 0;
        });
}

int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B) {
    if (A.ItemType != B.ItemType)
        return A.ItemType < B.ItemType ? -1 : 1;
    int order = A.SortKey.compare(B.SortKey);
    if (order == 0)
        order = platform::CompareTiedNames(A.Name, B.Name);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B) {
    return A.Time != B.Time || A.Size != B.Size ||
           platform::ComparedAttributes(A.Attr) != platform::ComparedAttributes(B.Attr);
}

} // namespace varnholt
