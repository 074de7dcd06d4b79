// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the replacing file writer. Only generic POSIX code belongs here. errno is read
// in the statement right after the failing call.

#include "platform/replacing_file.h"

#include "platform/posix_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnholt::platform {
namespace {

using posix::ErrnoCode;

} // namespace

void ReplacingFile::CloseTemporary() {
    if (Handle >= 0) {
        ::close(static_cast<int>(Handle));
        Handle = -1;
    }
}

void ReplacingFile::RemoveTemporary() {
    ::unlink(TempPath.c_str());
}

std::error_code ReplacingFile::OpenTemporary(const PathString& temp) {
    // A temporary file left by a save that was cut short is simply written over.
    int fd = posix::OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return ErrnoCode();
    Handle = fd;
    TempPath = temp;
    struct stat old {};
    if (::stat(Target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 0777); // best effort: the user's choice of who may read it
    return {};
}

std::error_code ReplacingFile::WriteTemporary(const void* buffer, std::size_t n) {
    return posix::WriteAll(static_cast<int>(Handle), buffer, n);
}

std::error_code ReplacingFile::Flush() {
    if (::fsync(static_cast<int>(Handle)) != 0) {
        std::error_code error = ErrnoCode();
        return error;
    }
    int fd = static_cast<int>(Handle);
    Handle = -1;
    // A network file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR)
        return ErrnoCode();
    Flushed = true;
    return {};
}

std::error_code ReplacingFile::RenameOverTarget() {
    if (::rename(TempPath.c_str(), Target.c_str()) != 0)
        return ErrnoCode();
    // The rename itself must reach the disk too, or a crash could bring back the old name.
    int folder = ::open(ParentPath(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

} // namespace varnholt::platform
