// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A backup copy takes the mode of its source, so the backup holds read-only files and folders
// wherever the source has them. The run itself must still change them: these steps open them up
// for the one change and give a folder its mode back afterwards.

#include "platform/file_system.h"

#include <cstdint>
#include <system_error>

namespace varnholt {

// Runs a change of `entry` (its creation, replacement or removal). When it is refused and the
// entry or the folder holding it is read-only, makes them writable and runs it once more; the
// folder gets its mode back afterwards, as its source has it, and so does the entry when the
// change still failed.
template <typename Change>
std::error_code WithWriteAccess(const platform::PathString& entry, Change change) {
    namespace fs = platform;
    std::error_code error = change();
    if (!error || fs::KindOf(error) == fs::FailureKind::NotFound)
        return error;
    const platform::PathString folder = fs::ParentFolder(entry);
    std::int32_t entryAttr = 0;
    std::int32_t folderAttr = 0;
    bool entryLocked =
        !fs::IsLink(entry) && !fs::GetAttributes(entry, entryAttr) && fs::IsReadOnly(entryAttr);
    bool folderLocked = !fs::GetAttributes(folder, folderAttr) && fs::IsReadOnly(folderAttr);
    if (!entryLocked && !folderLocked)
        return error;
    if (entryLocked)
        fs::MakeWritable(entry);
    if (folderLocked)
        fs::MakeWritable(folder);
    error = change();
    if (error && entryLocked)
        fs::SetAttributes(entry, entryAttr);
    if (folderLocked)
        fs::SetAttributes(folder, folderAttr);
    return error;
}

} // namespace varnholt
