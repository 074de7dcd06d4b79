// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

// Access and modification times are both set to the same value. AT_SYMLINK_NOFOLLOW changes a link
// itself rather than its target.
void SetTimes(const std::string& path, std::int64_t seconds, long nanoseconds, int flags) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                {static_cast<time_t>(seconds), nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, flags) != 0)
        throw std::runtime_error("cannot set time of " + path);
}

} // namespace

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set and not empty.
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/varnholt-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // Open to others, so that a test can hand part of it to an unprivileged user.
    ::chmod(pattern.c_str(), 0755);
    Root = pattern;
}

TempFolder::~TempFolder() {
    // Errors go to error_code, so the destructor never throws and leaves behind whatever it cannot
    // remove.
    std::error_code error;
    // Folders made read-only by a test must be opened again before they can be emptied.
    for (auto it = stdfs::recursive_directory_iterator(Root, error);
         !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
        // Mode 0700 gives the owner the write and search rights needed to delete a folder's
        // entries.
        if (it->is_directory(error) && !it->is_symlink(error))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(Root.c_str(), 0700);
    stdfs::remove_all(Root, error);
}

void SetModified(const std::string& path, std::int64_t seconds) {
    SetTimes(path, seconds, 0, AT_SYMLINK_NOFOLLOW);
}

void SetModifiedExactly(const std::string& path, std::int64_t seconds, long nanoseconds) {
    SetTimes(path, seconds, nanoseconds, 0);
}

std::int64_t ModifiedNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    // For example, tv_sec 2 and tv_nsec 5 give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

unsigned Permissions(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return st.st_mode & 07777;
}

} // namespace varnholt::test
