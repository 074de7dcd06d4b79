#pragma once

// The listing of one folder level as the walk sees it, sorted in the engine's order: folders
// before files, names in the locale's order ignoring case, the file system's own name rule
// breaking ties.

#include "platform/file_system.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt {

using platform::PathString;

class TZanFileObj {
public:
    char16_t ItemType = u'F'; // 'D' for a folder, 'F' for anything else
    std::int32_t Time = 0;    // last-write time, packed local date-time
    std::int64_t Size = 0;
    std::int32_t Attr = 0;
    PathString Name;
    std::int32_t ExcludeAttr = 0; // the listing passes nothing over by attribute: always 0
    std::string SortKey;          // the locale's case-insensitive key of Name, built once
    bool IsLink = false;          // the entry is a link; the other fields describe what it names

    bool IsFolder() const { return ItemType == u'D'; }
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
    // Links that lead nowhere this user can reach (a dangling link, a link into a share that is
    // not mounted), with why; not part of the listing either, but not absent: what stands in
    // the backup under their names is kept.
    struct Unreachable {
        TZanFileObj Entry;
        std::error_code Error;
    };
    const std::vector<Unreachable>& UnreachableLinks() const { return Broken; }

private:
    std::vector<TZanFileObj> Items;
    std::vector<PathString> TempFiles;
    std::vector<Unreachable> Broken;
    std::error_code ReadError;
    platform::FolderIdentity Self;
};

// -1, 0 or +1: the order of A against B. 0 only for two entries of the same kind whose names
// the file system takes for the same name.
int CompareFileObj(const TZanFileObj& A, const TZanFileObj& B);

// True when two file entries differ in time, size or the basic attribute bits.
bool FileObjDiffers(const TZanFileObj& A, const TZanFileObj& B);

} // namespace varnholt
