// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real file systems of other kinds for the tests, mounted as their users mount them: an NTFS
// image through ntfs-3g, an exFAT image through exfat-fuse on a loop device, a folder through
// sshfs from an sshd that listens on 127.0.0.1 with keys made for the test, and a guest share
// through smbnetfs from an smbd that listens on 127.0.0.1 with a configuration of the test's
// own; and, for a target that is all but full, a tmpfs of 1 MiB (root only, no FUSE). Each
// lives in a temporary folder of its own; the destructor unmounts it and ends what it
// started, and should the test program die first, the programs it started end with it (and,
// run as root, its mounts were only ever seen by the test program and its children).
// Root and the unprivileged user of RunUnprivileged may both read, write and remove there.

#include "support/temp_folder.h"

#include <functional>
#include <string>
#include <vector>

namespace varnholt::test {

enum class MountKind { Ntfs, Exfat, Sftp, Samba, SmallTmpfs };

// "ntfs", "exfat", "sftp", "samba" or "tmpfs", for the names of test cases.
std::string MountKindName(MountKind kind);

class MountedFileSystem {
public:
    // Mounts a new, empty file system of the kind. Where this machine cannot mount it at all
    // (no /dev/fuse, a program missing, neither root nor fusermount), Unavailable() says why
    // in one line; any other failure throws, with what the programs said.
    explicit MountedFileSystem(MountKind kind);
    ~MountedFileSystem();
    MountedFileSystem(const MountedFileSystem&) = delete;
    MountedFileSystem& operator=(const MountedFileSystem&) = delete;

    const std::string& Unavailable() const { return Reason; }
    // The mounted folder (of a Samba share, the share's folder below the mount).
    const std::string& Path() const { return Folder; }
    // Unmounts and mounts the same file system again, as when a drive is plugged in anew:
    // nothing of the first mount is cached any more. (A tmpfs comes back empty.)
    void Remount();

private:
    void Mount();
    void Unmount();
    // Starts a server on a free port of 127.0.0.1, with the arguments command gives for the
    // port (writing the server's configuration on the way).
    using ServerCommand = std::function<std::vector<std::string>(const std::string& port)>;
    void StartServer(const ServerCommand& command, const std::string& log);
    void StartSshServer();
    void StartSambaServer();
    void WaitForShare(const std::string& log);

    MountKind Kind;
    TempFolder Work;
    std::string Reason;
    std::string MountPoint;
    std::string Folder;
    std::string Image;    // the file system image (NTFS, exFAT)
    std::string Port;     // the port of the sshd (SFTP) or the smbd (Samba)
    int FuseProgram = -1; // the process id of the program that serves the mount
    int Server = -1;      // the process id of the sshd or the smbd
    bool Mounted = false;
};

} // namespace varnholt::test
