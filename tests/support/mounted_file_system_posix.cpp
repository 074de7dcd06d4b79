// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/mounted_file_system.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/loop.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace varnholt::test {
namespace {

constexpr std::int64_t ImageSize = 64 << 20;
constexpr const char* SmallTmpfsSize = "size=1m";
constexpr const char* NobodyIds = "uid=65534,gid=65534";

bool IsRoot() {
    return ::geteuid() == 0;
}

// The program's path in PATH or the administrator's folders (mkntfs, sshd); empty when it is
// not installed.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders =
        std::string(path != nullptr ? path : "/usr/bin:/bin") + ":/usr/local/sbin:/usr/sbin:/sbin";
    std::istringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        std::string candidate = folder + "/" + name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Starts a program, its output appended to the log, with HOME set to home where given. It gets
// SIGTERM when the thread that started it ends, so that no mount outlives a test program that
// died.
pid_t Start(const std::vector<std::string>& arguments, const std::string& log,
            const std::string& home = {}) {
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (home.empty() || !std::string_view(*variable).starts_with("HOME="))
            variables.emplace_back(*variable);
    if (!home.empty())
        variables.push_back("HOME=" + home);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0)
            ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

// The exit status, or -1 for a program that a signal ended.
int WaitFor(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True once the program has ended (and is reaped).
bool HasEnded(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == child;
}

void Run(const std::vector<std::string>& arguments, const std::string& log) {
    if (WaitFor(Start(arguments, log)) != 0)
        throw std::runtime_error(arguments[0] + " failed: " + ReadText(log));
}

// Ends a program: one that ends by itself gets a while for that, then SIGTERM, then SIGKILL.
enum class Ending { ByItself, OnRequest };
void EndProgram(pid_t child, Ending ending) {
    for (int signal : {0, SIGTERM, SIGKILL}) {
        if (signal == 0 && ending == Ending::OnRequest)
            continue;
        if (signal != 0)
            ::kill(child, signal);
        for (int i = 0; i < 100; ++i) {
            if (HasEnded(child))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

bool IsMounted(const std::string& mountPoint) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == mountPoint)
            return true;
    }
    return false;
}

// Waits until the program serves the mount; throws with its output when it ends instead (or
// does neither for a long while).
void WaitForMount(const std::string& mountPoint, pid_t program, const std::string& log) {
    for (int i = 0; i < 400; ++i) {
        struct stat st {};
        if (IsMounted(mountPoint)) {
            // sshfs may show its mount before the login has failed.
            if (::stat(mountPoint.c_str(), &st) == 0)
                return;
            throw std::runtime_error(mountPoint +
                                     " is mounted but cannot be used: " + ReadText(log));
        }
        if (HasEnded(program))
            throw std::runtime_error("mounting " + mountPoint + " failed: " + ReadText(log));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("mounting " + mountPoint + " did not finish: " + ReadText(log));
}

// Root mounts in a mount namespace of the test program's own, so that a mount left by a test
// program that was killed goes with it and never shows to the rest of the machine. False
// where root lacks the right to mount at all (a container without CAP_SYS_ADMIN).
bool EnterOwnMountNamespace() {
    static const bool entered = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return errno != EPERM; // EINVAL (threads running): mount all the same
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return entered;
}

// Binds the image to a free loop device that frees itself once the last user has closed it;
// the descriptor keeps it until the file system's program has opened it.
int AttachLoopDevice(const std::string& image, std::string& device) {
    int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (control < 0 || backing < 0)
        throw std::runtime_error("cannot open /dev/loop-control or " + image);
    int loop = -1;
    for (int attempt = 0; attempt < 5 && loop < 0; ++attempt) {
        int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0)
            break;
        device = "/dev/loop" + std::to_string(number);
        loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
        loop_config config{};
        config.fd = static_cast<__u32>(backing);
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (loop >= 0 && ::ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
            ::close(loop); // taken by someone else meanwhile
            loop = -1;
        }
    }
    ::close(backing);
    ::close(control);
    if (loop < 0)
        throw std::runtime_error("no loop device for " + image);
    return loop;
}

// A free port on 127.0.0.1 (free when asked; the server that takes it may still lose it).
std::string FreePort() {
    int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    ::close(probe);
    return std::to_string(ntohs(address.sin_port));
}

bool Accepts(const std::string& port) {
    int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(port)));
    bool connected = client >= 0 &&
                     ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (client >= 0)
        ::close(client);
    return connected;
}

struct Tool {
    const char* Program;
    const char* Package;
};

// The programs a kind needs, with the Debian package of each.
std::vector<Tool> ToolsOf(MountKind kind) {
    switch (kind) {
    case MountKind::Ntfs:
        return {{"mkntfs", "ntfs-3g"}, {"ntfs-3g", "ntfs-3g"}};
    case MountKind::Exfat:
        return {{"mkfs.exfat", "exfatprogs"}, {"mount.exfat-fuse", "exfat-fuse"}};
    case MountKind::Sftp:
        return {{"sshfs", "sshfs"}, {"sshd", "openssh-server"}, {"ssh-keygen", "openssh-client"}};
    case MountKind::Samba:
        return {{"smbd", "samba"}, {"smbnetfs", "smbnetfs"}};
    case MountKind::SmallTmpfs:
        return {};
    }
    return {};
}

// Why the kind cannot be mounted on this machine at all; empty when it can. Root enters its
// own mount namespace on the way.
std::string WhyNotMountable(MountKind kind) {
    std::string what = "no " + MountKindName(kind) + " mount: ";
    if (kind == MountKind::SmallTmpfs) {
        if (!IsRoot())
            return what + "not root, and only root mounts a tmpfs";
        if (!EnterOwnMountNamespace())
            return what + "root may not mount here (no CAP_SYS_ADMIN)";
        return {};
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        return what + "no usable /dev/fuse here, so no FUSE file system can be mounted";
    if (!IsRoot() && FindProgram("fusermount3").empty() && FindProgram("fusermount").empty())
        return what + "not root and no fusermount, so no FUSE file system can be mounted";
    if (IsRoot() && !EnterOwnMountNamespace())
        return what + "root may not mount here (no CAP_SYS_ADMIN)";
    if (kind == MountKind::Exfat && !IsRoot())
        return what + "not root, and the exFAT image needs a loop device, which only root sets up";
    for (const Tool& tool : ToolsOf(kind)) {
        if (FindProgram(tool.Program).empty())
            return what + tool.Program + " is not installed (make test installs " + tool.Package +
                   ")";
    }
    return {};
}

void MakeImage(const std::string& image) {
    int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, ImageSize) != 0)
        throw std::runtime_error("cannot make " + image);
    ::close(fd);
}

} // namespace

std::string MountKindName(MountKind kind) {
    switch (kind) {
    case MountKind::Ntfs:
        return "ntfs";
    case MountKind::Exfat:
        return "exfat";
    case MountKind::Sftp:
        return "sftp";
    case MountKind::Samba:
        return "samba";
    case MountKind::SmallTmpfs:
        return "tmpfs";
    }
    return "unknown";
}

MountedFileSystem::MountedFileSystem(MountKind kind) : Kind(kind) {
    Reason = WhyNotMountable(kind);
    if (!Reason.empty())
        return;
    MountPoint = Work / "mount";
    Folder = MountPoint;
    stdfs::create_directory(MountPoint);
    std::string log = Work / "make.log";
    switch (Kind) {
    case MountKind::Ntfs:
        Image = Work / "ntfs.img";
        MakeImage(Image);
        Run({FindProgram("mkntfs"), "-F", "-Q", "-q", Image}, log);
        break;
    case MountKind::Exfat:
        Image = Work / "exfat.img";
        MakeImage(Image);
        Run({FindProgram("mkfs.exfat"), Image}, log);
        break;
    case MountKind::Sftp:
        stdfs::create_directory(Work / "served");
        StartSshServer();
        break;
    case MountKind::Samba:
        stdfs::create_directory(Work / "served");
        StartSambaServer();
        // smbnetfs shows every server below its mount, reached by its address (and port).
        Folder = MountPoint + "/127.0.0.1:" + Port + "/share";
        break;
    case MountKind::SmallTmpfs:
        break;
    }
    try {
        Mount();
    } catch (...) {
        if (Server > 0)
            EndProgram(Server, Ending::OnRequest);
        throw;
    }
}

MountedFileSystem::~MountedFileSystem() {
    Unmount();
    if (Server > 0)
        EndProgram(Server, Ending::OnRequest);
}

void MountedFileSystem::StartServer(const ServerCommand& command, const std::string& log) {
    // The port is free when asked; should another program take it before the server, another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Port = FreePort();
        Server = Start(command(Port), log);
        for (int i = 0; i < 200 && !Accepts(Port); ++i) {
            if (HasEnded(Server)) {
                Server = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (Server > 0 && Accepts(Port))
            return;
        if (Server > 0)
            EndProgram(Server, Ending::OnRequest);
        Server = -1;
    }
    throw std::runtime_error(command(Port)[0] + " did not start: " + ReadText(log));
}

void MountedFileSystem::StartSshServer() {
    std::string log = Work / "sshd.log";
    std::string keygen = FindProgram("ssh-keygen");
    for (const char* key : {"host_key", "user_key"})
        Run({keygen, "-q", "-t", "ed25519", "-N", "", "-f", Work / key}, log);
    stdfs::copy_file(Work / "user_key.pub", Work / "authorized_keys");
    if (IsRoot())
        ::mkdir("/run/sshd", 0755); // sshd's empty folder for its unprivileged part
    StartServer(
        [this](const std::string& port) {
            std::ofstream config(Work / "sshd_config", std::ios::trunc);
            config << "Port " << port << "\nListenAddress 127.0.0.1\n"
                   << "HostKey " << (Work / "host_key") << "\n"
                   << "AuthorizedKeysFile " << (Work / "authorized_keys") << "\n"
                   << "PermitRootLogin yes\nStrictModes no\nUsePAM no\nPidFile none\n"
                   << "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                   << "Subsystem sftp internal-sftp\nLogLevel ERROR\n";
            return std::vector<std::string>{FindProgram("sshd"), "-D", "-e", "-f",
                                            Work / "sshd_config"};
        },
        log);
}

// A standalone smbd of the test's own: every folder it keeps state in lies in the temporary
// folder, it listens on 127.0.0.1 alone, serves one share to guests (as nobody, the guest
// account, whom the share's folder lets write) and neither browses nor prints.
void MountedFileSystem::StartSambaServer() {
    stdfs::create_directories(Work / "samba/ncalrpc");
    ::chmod((Work / "served").c_str(), 0777);
    StartServer(
        [this](const std::string& port) {
            const std::string state = Work / "samba";
            std::ofstream config(Work / "smb.conf", std::ios::trunc);
            config << "[global]\nserver role = standalone server\n"
                   << "smb ports = " << port << "\ninterfaces = 127.0.0.1\n"
                   << "bind interfaces only = yes\ndisable netbios = yes\n"
                   << "map to guest = Bad User\nguest account = nobody\n"
                   << "lock directory = " << state << "\nstate directory = " << state << "\n"
                   << "cache directory = " << state << "\nprivate dir = " << state << "\n"
                   << "pid directory = " << state << "\nncalrpc dir = " << state << "/ncalrpc\n"
                   << "log file = " << state << "/log.%m\nlog level = 1\n"
                   << "load printers = no\nprinting = bsd\nprintcap name = /dev/null\n"
                   << "disable spoolss = yes\n"
                   << "[share]\npath = " << (Work / "served") << "\n"
                   << "guest ok = yes\nguest only = yes\nread only = no\n";
            // In a process group of its own (no --no-process-group): smbd ends its children
            // by sending SIGTERM to its whole group, which would end the test program too.
            return std::vector<std::string>{FindProgram("smbd"), "--foreground", "--debug-stdout",
                                            "--configfile=" + (Work / "smb.conf")};
        },
        Work / "smbd.log");
    // smbnetfs reads its configuration, and libsmbclient its own, in the home folder it is
    // given: a guest of the share, with no browsing of the network and no password store.
    // (Its values stand bare: a quoted "false" leaves it hanging before it mounts.)
    stdfs::create_directories(Work / "home/.smb");
    std::ofstream(Work / "home/.smb/smb.conf") << "[global]\nclient min protocol = SMB2\n";
    const std::string config = Work / "home/.smb/smbnetfs.conf";
    std::ofstream(config) << "smb_query_browsers false\nuse_libsecret false\n"
                          << "auth \"guest\" \"\"\n";
    ::chmod(config.c_str(), 0600); // smbnetfs takes no password from a file others may read
}

// smbnetfs reaches the share at the first look into its folder: once that folder can be used.
void MountedFileSystem::WaitForShare(const std::string& log) {
    for (int i = 0; i < 200; ++i) {
        if (::access(Folder.c_str(), R_OK | W_OK | X_OK) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the share " + Folder + " cannot be reached: " + ReadText(log) +
                             ReadText(Work / "smbd.log"));
}

void MountedFileSystem::Mount() {
    if (Kind == MountKind::SmallTmpfs) {
        if (::mount("tmpfs", MountPoint.c_str(), "tmpfs", 0, SmallTmpfsSize) != 0)
            throw std::runtime_error("cannot mount a tmpfs on " + MountPoint);
        Mounted = true;
        ::chmod(MountPoint.c_str(), 0777);
        return;
    }
    std::string log = Work / "mount.log";
    int loop = -1;
    switch (Kind) {
    case MountKind::Ntfs:
        // Without a user mapping ntfs-3g checks no permissions: every user may do everything.
        FuseProgram = Start({FindProgram("ntfs-3g"), Image, MountPoint, "-o",
                             std::string("no_detach") + (IsRoot() ? ",allow_other" : "")},
                            log);
        break;
    case MountKind::Exfat: {
        // exfat-fuse lets the kernel check permissions: the files belong to the unprivileged
        // user, whom root may act as anyway.
        std::string device;
        loop = AttachLoopDevice(Image, device);
        // -d keeps it in the foreground (and makes it tell every request to the log).
        FuseProgram = Start({FindProgram("mount.exfat-fuse"), "-d", device, MountPoint, "-o",
                             std::string("allow_other,") + NobodyIds},
                            log);
        break;
    }
    case MountKind::Sftp: {
        const passwd* user = ::getpwuid(::geteuid());
        if (user == nullptr)
            throw std::runtime_error("this user has no name for sshfs to log in with");
        std::string options = "IdentityFile=" + (Work / "user_key") +
                              ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,"
                              "BatchMode=yes,LogLevel=ERROR";
        if (IsRoot())
            options += ",allow_other";
        FuseProgram = Start({FindProgram("sshfs"), "-f", "-p", Port,
                             std::string(user->pw_name) + "@127.0.0.1:" + (Work / "served"),
                             MountPoint, "-o", options},
                            log);
        break;
    }
    case MountKind::Samba: {
        // -f keeps it in the foreground; it finds its configuration in the home folder.
        std::vector<std::string> arguments = {FindProgram("smbnetfs"), MountPoint, "-f"};
        if (IsRoot())
            arguments.insert(arguments.end(), {"-o", "allow_other"});
        FuseProgram = Start(arguments, log, Work / "home");
        break;
    }
    case MountKind::SmallTmpfs:
        break; // mounted above, by the kernel itself
    }
    try {
        WaitForMount(MountPoint, FuseProgram, log);
        if (Kind == MountKind::Samba)
            WaitForShare(log);
    } catch (...) {
        if (loop >= 0)
            ::close(loop);
        EndProgram(FuseProgram, Ending::ByItself);
        FuseProgram = -1;
        throw;
    }
    if (loop >= 0)
        ::close(loop);
    Mounted = true;
    // Open to the unprivileged user, as the temporary folder is.
    ::chmod(MountPoint.c_str(), 0777);
}

void MountedFileSystem::Unmount() {
    if (!Mounted)
        return;
    Mounted = false;
    if (IsRoot()) {
        if (::umount2(MountPoint.c_str(), 0) != 0)
            ::umount2(MountPoint.c_str(), MNT_DETACH); // busy: gone once the last user is
    } else {
        std::string fusermount = FindProgram("fusermount3");
        if (fusermount.empty())
            fusermount = FindProgram("fusermount");
        std::string log = Work / "unmount.log";
        if (WaitFor(Start({fusermount, "-u", MountPoint}, log)) != 0)
            WaitFor(Start({fusermount, "-u", "-z", MountPoint}, log));
    }
    if (FuseProgram < 0)
        return; // a kernel file system (tmpfs): no program serves it
    // The program ends by itself once the kernel lets go of the mount.
    EndProgram(FuseProgram, Ending::ByItself);
    FuseProgram = -1;
}

void MountedFileSystem::Remount() {
    Unmount();
    Mount();
}

} // namespace varnholt::test
