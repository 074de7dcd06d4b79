#include "sync/write_access.h"

#include "platform/path_text.h"

#include <map>
#include <mutex>

namespace varnholt {
namespace {

namespace fs = platform;

// A folder that a change or a level holds: its mode before the run opened it, where it did.
struct HeldFolder {
    int Holders = 0;
    bool Opened = false;
    std::int32_t Attr = 0;
};

std::mutex Guard;
std::map<platform::PathString, HeldFolder> HeldFolders;

} // namespace

FolderWriteAccess::FolderWriteAccess(const platform::PathString& folder)
    : Folder(fs::StripSeparator(folder)), Holding(true) {
    std::lock_guard lock(Guard);
    ++HeldFolders[Folder].Holders;
}

FolderWriteAccess::FolderWriteAccess(const platform::PathString& folder, Opening)
    : Folder(fs::StripSeparator(folder)) {
    std::lock_guard lock(Guard);
    auto [place, added] = HeldFolders.try_emplace(Folder);
    HeldFolder& held = place->second;
    if (!held.Opened) {
        std::int32_t attr = 0;
        if (fs::GetAttributes(Folder, attr) || !fs::IsReadOnly(attr)) {
            if (added)
                HeldFolders.erase(place);
            return; // not read-only: the change failed for another reason
        }
        fs::MakeWritable(Folder);
        held.Opened = true;
        held.Attr = attr;
    }
    ++held.Holders;
    Holding = true;
}

FolderWriteAccess::~FolderWriteAccess() {
    if (!Holding)
        return;
    std::lock_guard lock(Guard);
    auto place = HeldFolders.find(Folder);
    if (--place->second.Holders > 0)
        return;
    if (place->second.Opened)
        fs::SetAttributes(Folder, place->second.Attr);
    HeldFolders.erase(place);
}

} // namespace varnholt
