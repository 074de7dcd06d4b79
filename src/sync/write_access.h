#pragma once

// A backup copy takes the mode of its source, so the backup holds read-only files and folders
// wherever the source has them. The run itself must still change them: these steps open them up
// for the change and give a folder its mode back afterwards.

#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt {

// The write access of one target folder. Copies in flight change one folder at once, so the
// folder is opened by the first change that needs it and gets its mode back from the last one
// that leaves it: never does one change close it under another. A folder level holds it too,
// so that the folder is opened once for the level and given back once its copies have settled.
// Shared by every thread of the process.
class FolderWriteAccess {
public:
    // Holds the folder for a level: opens nothing yet, but keeps open what a change opens.
    explicit FolderWriteAccess(const platform::PathString& folder);
    // Holds the folder for one change: opens it when it is read-only, or joins the opening of
    // another change or level; Holds() tells whether it holds it open.
    enum class Opening { ForChange };
    FolderWriteAccess(const platform::PathString& folder, Opening);
    ~FolderWriteAccess();
    FolderWriteAccess(const FolderWriteAccess&) = delete;
    FolderWriteAccess& operator=(const FolderWriteAccess&) = delete;

    bool Holds() const { return Holding; }

private:
    platform::PathString Folder;
    bool Holding = false;
};

// Runs a change of `entry` (its creation, replacement or removal). When it is refused and the
// entry or the folder holding it is read-only, makes them writable and runs it once more; the
// folder gets its mode back once no change or level holds it any more, as its source has it,
// and so does the entry when the change still failed.
template <typename Change>
std::error_code WithWriteAccess(const platform::PathString& entry, Change change) {
    namespace fs = platform;
    std::error_code error = change();
    if (!error || fs::KindOf(error) == fs::FailureKind::NotFound)
        return error;
    std::int32_t entryAttr = 0;
    bool entryLocked =
        !fs::IsLink(entry) && !fs::GetAttributes(entry, entryAttr) && fs::IsReadOnly(entryAttr);
    FolderWriteAccess folder(fs::ParentFolder(entry), FolderWriteAccess::Opening::ForChange);
    if (!entryLocked && !folder.Holds())
        return error;
    if (entryLocked)
        fs::MakeWritable(entry);
    error = change();
    if (error && entryLocked)
        fs::SetAttributes(entry, entryAttr);
    return error;
}

} // namespace varnholt
