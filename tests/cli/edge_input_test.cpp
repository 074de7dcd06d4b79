// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input at the edges of varnholt-cli: malformed command lines, folders that are missing or
// refused, a target on a full disk and a damaged job file. Each gives a clear message and a
// defined exit status, and loses no job and no backup file.

#include "cli/cli.h"
#include "cli_test_support.h"
#include "jobstore/job_settings.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace varnholt::test {
namespace {

// Runs the command-line program through RunCli with bad input and checks the exit status, the
// message text and what is left on disk. The inputs are malformed arguments, missing or unreadable
// folders, a target disk that fills up, damaged or oddly formatted job files and out-of-range
// intervals. Each test builds its files under Temp and usually removes Temp/config between cases
// so each case starts without a job file. Expected messages are templates whose placeholders ({S},
// {T}, {F}, {P}, {J1}) are replaced by real paths before matching. Header is the job file's column
// line with its CR LF, put in front of most hand-written job files.
const std::string Header =
    "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\",\"Last update\",\"Log\",\r\n";

// Adds cleanup for injected faults and for a tmpfs mount, a builder for one job line, and a
// snapshot of the job file together with any kept copies.
class EdgeInputTest : public CliJobsTest {
protected:
    // Faults are cleared before anything else so an injected write failure cannot reach later
    // tests.
    void TearDown() override {
        platform::ClearFaults();
#ifndef _WIN32
        // MountPoint is empty when no tmpfs was mounted, or when the test already unmounted it and
        // cleared the name. MNT_DETACH detaches it even while busy, before the base teardown runs.
        if (!MountPoint.empty())
            ::umount2(MountPoint.c_str(), MNT_DETACH);
#endif
        // The base teardown runs last, after the mount and faults are gone.
        CliJobsTest::TearDown();
    }

    // One job line of the job file, as the program writes it.
    std::string JobLine(int id, const std::string& source, const std::string& target) const {
        // Eight fields to match Header: ID, " " for S, "M", interval 7, both folders with a
        // trailing separator, two empty fields, the trailing comma and CR LF. For example,
        // JobLine(1, "/t/src", "/t/dst") on POSIX gives "1"," ","M","7","/t/src/","/t/dst/",,,
        // plus CR LF.
        return "\"" + std::to_string(id) + "\",\" \",\"M\",\"7\",\"" + source +
               platform::PathSeparator + "\",\"" + target + platform::PathSeparator + "\",,,\r\n";
    }

    // The job file and the unread files kept beside it: name and bytes (a folder's bytes are
    // those of its file "inner").
    std::vector<std::pair<std::string, std::string>> JobFileAndKeptCopies() const {
        // An absent job folder gives an empty list rather than an error from the iterator.
        std::vector<std::pair<std::string, std::string>> files;
        if (!stdfs::exists(JobFolder()))
            return files;
        for (const auto& entry : stdfs::directory_iterator(JobFolder())) {
            std::string name = entry.path().filename().string();
            // Only backups.csv and names beginning backups.csv.unread- count; any other file in
            // the job folder is ignored.
            if (name != "backups.csv" && !name.starts_with("backups.csv.unread-"))
                continue;
            // Permissions are reset before reading, so a file or folder a case made mode 0 can
            // still be read back here.
            std::string path = entry.path().string();
#ifndef _WIN32
            ::chmod(path.c_str(), entry.is_directory() ? 0755 : 0644);
#endif
            // A folder is shown as "folder:" plus its inner file, the same form the damage test
            // builds for its expected original.
            files.emplace_back(name, entry.is_directory() ? "folder:" + ReadFile(path + "/inner")
                                                          : ReadFile(path));
        }
        // Entries come in directory order, which is unspecified, so callers that compare whole
        // vectors expect just one entry.
        return files;
    }

    // A tmpfs mounted by the test, unmounted at its end.
    std::string MountPoint;
};

// --- Malformed command lines ----------------------------------------------------------------

TEST_F(EdgeInputTest, MalformedAndRefusedCommandLinesChangeNothing) {
    // Data and backup are never created by this test; the add below succeeds without either folder
    // existing.
    const std::string data = Temp / "data";
    const std::string backup = Temp / "backup";
    // The sync cases use Temp itself and its never-made child b as folders.
    const std::string folder = Temp.Path();
    ASSERT_EQ(RunCli({"add", data, backup + "/data"}).Status, cli::ExitOk);
    // Captured after one good add, so the checks at the end prove that no refused case rewrote the
    // job file.
    const std::string before = ReadFile(JobFile());
    // Each case gives the arguments, the exit status and a piece of the error text that must
    // follow the "varnholt-cli: " prefix.
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Message;
    } cases[] = {
        // Unknown commands and options, one command after the other.
        {{""}, cli::ExitUsage, "unknown command ''"},
        {{"frobnicate"}, cli::ExitUsage, "unknown command 'frobnicate'"},
        {{"add", "--fast", data, backup + "/x"}, cli::ExitUsage, "unknown option '--fast'"},
        {{"add", "-x", data, backup + "/x"}, cli::ExitUsage, "unknown option '-x'"},
        {{"remove", "--all", "1"}, cli::ExitUsage, "unknown option '--all'"},
        {{"force", "--now", "1"}, cli::ExitUsage, "unknown option '--now'"},
        {{"log", "--tail", "1"}, cli::ExitUsage, "unknown option '--tail'"},
        {{"log", "--tail"}, cli::ExitUsage, "unknown option '--tail'"},
        {{"jobs", "--long"}, cli::ExitUsage, "unknown option '--long'"},
        {{"run", "--dry-run", "--all"}, cli::ExitUsage, "unknown option '--all'"},
        {{"daemon", "--foreground"}, cli::ExitUsage, "unknown option '--foreground'"},
        {{"sync", "--mode=mirror", "--delete", data, backup},
         cli::ExitUsage,
         "unknown option '--delete'"},
        {{"sync", "--fast", folder, folder + "/b"}, cli::ExitUsage, "unknown option '--fast'"},
        // Options without their values, or with values no option takes.
        {{"add", data, backup + "/x", "--mode"}, cli::ExitUsage, "--mode needs a value"},
        {{"add", data, backup + "/x", "--mode="}, cli::ExitUsage, "unknown mode ''"},
        {{"add", Temp / "a", Temp / "b", "--mode", "sync"}, cli::ExitUsage, "unknown mode 'sync'"},
        {{"add", Temp / "a", Temp / "b", "--interval"}, cli::ExitUsage, "--interval needs a value"},
        {{"sync", "--mode=", data, backup}, cli::ExitUsage, "unknown mode ''"},
        {{"sync", "--mode", "move", folder, folder + "/b"}, cli::ExitUsage, "unknown mode 'move'"},
        {{"sync", folder, folder + "/b", "--mode"}, cli::ExitUsage, "--mode needs a value"},
        {{"sync", "--transfers", "0", data, backup},
         cli::ExitUsage,
         "--transfers takes a whole number from 1 to 64, not '0'"},
        {{"sync", "--transfers=65", data, backup},
         cli::ExitUsage,
         "--transfers takes a whole number from 1 to 64, not '65'"},
        {{"sync", "--transfers", "-1", data, backup},
         cli::ExitUsage,
         "--transfers takes a whole number from 1 to 64, not '-1'"},
        // Missing and extra arguments.
        {{"add", Temp / "a"}, cli::ExitUsage, "add needs a source folder and a target folder"},
        {{"add", data, backup + "/x", backup + "/y"},
         cli::ExitUsage,
         "add needs a source folder and a target folder"},
        {{"sync"}, cli::ExitUsage, "sync needs a source folder and a target folder"},
        {{"sync", folder}, cli::ExitUsage, "sync needs a source folder and a target folder"},
        {{"sync", folder, folder + "/b", folder + "/c"},
         cli::ExitUsage,
         "sync needs a source folder and a target folder"},
        {{"remove"}, cli::ExitUsage, "give one job ID"},
        {{"remove", "1", "2"}, cli::ExitUsage, "give one job ID"},
        {{"force", "1", "1"}, cli::ExitUsage, "give one job ID"},
        {{"log", "1", "2"}, cli::ExitUsage, "give one job ID"},
        {{"jobs", "all"}, cli::ExitUsage, "jobs takes no arguments"},
        {{"run", "now"}, cli::ExitUsage, "run takes no arguments"},
        {{"daemon", "start"}, cli::ExitUsage, "daemon takes no arguments"},
        // IDs that are no job's: not numbers, negative, beyond 32 bits, empty, not in the file.
        {{"remove", "1x"}, cli::ExitUsage, "'1x' is not a job ID"},
        {{"force", "0x1"}, cli::ExitUsage, "'0x1' is not a job ID"},
        {{"force", "seven"}, cli::ExitUsage, "'seven' is not a job ID"},
        {{"log", "1.0"}, cli::ExitUsage, "'1.0' is not a job ID"},
        {{"remove", "2147483648"}, cli::ExitUsage, "'2147483648' is not a job ID"},
        {{"force", "--", "-2147483649"}, cli::ExitUsage, "'-2147483649' is not a job ID"},
        {{"log", "99999999999999999999"}, cli::ExitUsage, "'99999999999999999999' is not a job ID"},
        {{"remove", "-1"}, cli::ExitFailed, "there is no backup job #-1"},
        {{"remove", "--", "-1"}, cli::ExitFailed, "there is no backup job #-1"},
        {{"force", "0"}, cli::ExitFailed, "there is no backup job #0"},
        {{"log", "2147483647"}, cli::ExitFailed, "there is no backup job #2147483647"},
        {{"remove", "7"}, cli::ExitFailed, "there is no backup job #7"},
        {{"log", "3"}, cli::ExitFailed, "there is no backup job #3"},
        {{"remove", ""}, cli::ExitUsage, "'' is not a job ID"},
        {{"force", ""}, cli::ExitUsage, "'' is not a job ID"},
        {{"log", ""}, cli::ExitUsage, "'' is not a job ID"},
        // Empty and blank folder names.
        {{"add", "", backup + "/x"},
         cli::ExitFailed,
         "Source path must have more than 2 characters"},
        {{"add", "   ", Temp / "backup2"},
         cli::ExitFailed,
         "Source path must have more than 2 characters"},
        {{"add", data + "2", ""}, cli::ExitFailed, "Target path must have more than 5 characters"},
        {{"sync", data, ""}, cli::ExitUsage, "a folder name is empty"},
        {{"sync", "", folder}, cli::ExitUsage, "a folder name is empty"},
        // Folders of which one lies inside the other, or the same folder.
        {{"add", data, Temp / "data/inner"},
         cli::ExitFailed,
         "the target folder lies inside the source folder, so the backup would copy itself"},
        {{"add", Temp / "data/inner", data},
         cli::ExitFailed,
         "the source folder lies inside the target folder, so mirroring would delete it"},
        {{"add", data, data + "/"},
         cli::ExitFailed,
         "It's not possible to backup same path (source and target paths equals) !"},
#ifndef _WIN32
        // A blank at the end that names no folder, kept as typed it would name none. (Windows
        // reads a path without the blanks at the end of its names: there it names the folder.)
        {{"add", data + " ", backup + "/x"},
         cli::ExitFailed,
         "Source path ends with a blank, and no folder has that name: \"" + data + " \""},
        {{"add", data, backup + "/x "},
         cli::ExitFailed,
         "Target path ends with a blank, and no folder has that name: \"" + backup + "/x \""},
#endif
    };
    // The cases run in order against the same job file, which holds job 1 only; this is why IDs 7
    // and 3 are unknown jobs.
    for (const auto& c : cases) {
        // Each argument is quoted in the trace, so an empty argument shows as '' and a trailing
        // blank stays visible.
        std::string line;
        for (const std::string& arg : c.Args)
            line += "'" + arg + "' ";
        SCOPED_TRACE(line);
        CliResult result = RunCli(c.Args);
        EXPECT_EQ(result.Status, c.Status);
        // Only a substring is required, so extra lines such as a usage hint may follow the
        // message.
        EXPECT_NE(result.Err.find("varnholt-cli: " + c.Message), std::string::npos) << result.Err;
        // No refused command writes anything to standard output.
        EXPECT_EQ(result.Out, "");
    }
    // An unknown command: one line, and where to look.
    CliResult unknown = RunCli({"frobnicate", "now"});
    // The whole of stderr is compared here: one line, ending in a pointer to --help.
    EXPECT_EQ(unknown.Err,
              "varnholt-cli: unknown command 'frobnicate'; varnholt-cli --help lists the "
              "commands\n");
    // No command at all: the usage alone.
    CliResult none = RunCli({});
    EXPECT_EQ(none.Status, cli::ExitUsage);
    EXPECT_TRUE(none.Err.starts_with("Usage:")) << none.Err;
    EXPECT_EQ(none.Out, "");

    // Byte-for-byte, after every case above has run.
    EXPECT_EQ(ReadFile(JobFile()), before);
    // Neither the first add nor any refused command creates a target folder.
    EXPECT_FALSE(stdfs::exists(backup)) << "no folder is made on a refused command";
    EXPECT_FALSE(stdfs::exists(folder + "/b")) << "no folder is made on a refused command";
}

// --- Missing and refused folders ------------------------------------------------------------

struct FolderCase {
    // Labels the case in the trace, with " (run)" or " (sync)" added.
    const char* Name;
    // Made before the run: Temp/src holds a.txt, Temp/dst holds a.txt and old.txt.
    const char* Source;      // relative to Temp
    // For "target is a file" this points at dst/a.txt, which already exists as a file.
    const char* Target;      // relative to Temp
    // Made mode 0 only for the run and set back to 0755 right after, so the next case's remove_all
    // can clear it.
    const char* Refused;     // made unreadable (mode 0, on POSIX), or null
    std::string SyncMessage; // in what sync prints; "{S}"/"{T}" for the folders
    std::string RunMessage;  // in what run prints
};

// Replaces every {S}, then every {T}, searching from the start each time. For example, "x {S} y
// {T}" with "/a/" and "/b/" becomes "x /a/ y /b/".
std::string Filled(std::string text, const std::string& source, const std::string& target) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{S}", source}, {"{T}", target}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// Each case runs twice: once as a one-off sync, and once as a run of a single saved job using the
// same folders.
TEST_F(EdgeInputTest, MissingAndRefusedFoldersFailAndNameThePlace) {
    const FolderCase cases[] = {
        {"missing source", "nothing", "dst", nullptr,
         "source folder not found or not a folder: {S}",
         "Backup #1 failed: source folder not reachable: {S}"},
        {"source is a file", "src/a.txt", "dst", nullptr,
         "source folder not found or not a folder: {S}",
         "Backup #1 failed: source folder not reachable: {S}"},
        {"target's parent missing", "src", "share/dst", nullptr,
         "target folder cannot be created: {T}",
         "Backup #1 failed: target folder not reachable: {T}"},
        {"target is a file", "src", "dst/a.txt", nullptr, "target is a file, not a folder: {T}",
         "Backup #1 failed: target is a file, not a folder: {T}"},
#ifndef _WIN32
        {"source refused", "src", "dst", "src",
         "cannot read folder {S}: Permission denied\n\nIn the folders (innermost first):\n"
         "  {S} \u2192 {T}\n",
         "Backup #1 failed: cannot read folder {S}: Permission denied\n\nIn the folders"},
        {"target refused", "src", "dst", "dst",
         "cannot read folder {T}: Permission denied\n\nIn the folders (innermost first):\n"
         "  {S} \u2192 {T}\n",
         "Backup #1 failed: cannot read folder {T}: Permission denied"},
#endif
    };
    // Each case runs through sync and then through run, from freshly built folders.
    for (const FolderCase& c : cases) {
        for (const bool viaRun : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (viaRun ? " (run)" : " (sync)"));
            // Removing config too means the sync pass sees no job file left over from an earlier
            // run pass.
            stdfs::remove_all(Temp / "src");
            stdfs::remove_all(Temp / "dst");
            stdfs::remove_all(Temp / "config");
            // dst holds a different a.txt and an old.txt that src lacks, so a mirror would
            // overwrite one and delete the other. The checks at the end prove neither happened.
            WriteFile(Temp / "src/a.txt", "new");
            WriteFile(Temp / "dst/a.txt", "old a");
            WriteFile(Temp / "dst/old.txt", "old only here");
            // These forms end in "/" because the program names folders with a trailing separator
            // in these messages.
            const std::string source = Temp / (c.Source + std::string("/"));
            const std::string target = Temp / (c.Target + std::string("/"));
            // The job line gets the bare paths; JobLine adds the separator itself.
            if (viaRun)
                WriteFile(JobFile(), Header + JobLine(1, Temp / c.Source, Temp / c.Target));
#ifndef _WIN32
            if (c.Refused != nullptr)
                ::chmod((Temp / c.Refused).c_str(), 0);
#endif
            // The command runs inside RunUnprivileged, and its status, stdout and stderr come back
            // as one string with the status on the first line.
            std::string output = RunUnprivileged(Temp.Path(), [&] {
                CliResult result =
                    viaRun ? RunCli({"run"}) : RunCli({"sync", Temp / c.Source, Temp / c.Target});
                return std::to_string(result.Status) + "\n" + result.Out + result.Err;
            });
#ifndef _WIN32
            // Permissions are restored before the checks, so a failed expectation cannot leave an
            // undeletable folder behind.
            if (c.Refused != nullptr)
                ::chmod((Temp / c.Refused).c_str(), 0755);
#endif
            // Every case ends with status 1, whichever command ran.
            EXPECT_TRUE(output.starts_with("1\n")) << output;
            std::string message = Filled(viaRun ? c.RunMessage : c.SyncMessage, source, target);
            // This applies only to the missing-source and source-is-file sync messages. Filled
            // gave "Temp/nothing/", and pop_back drops the final "/". The refused-source message
            // starts with "cannot read" and keeps it.
            if (!viaRun && message.starts_with("source folder"))
                message.pop_back(); // sync names the source as typed, without a separator
            EXPECT_NE(output.find(message), std::string::npos) << output;
            // The target keeps exactly its two old files with their old contents, whatever failed.
            EXPECT_EQ(TreeOf(Temp / "dst"), (std::set<std::string>{"a.txt", "old.txt"}));
            EXPECT_EQ(ReadFile(Temp / "dst/a.txt"), "old a");
            EXPECT_EQ(ReadFile(Temp / "dst/old.txt"), "old only here");
        }
    }
}

// --- A target on a full disk ----------------------------------------------------------------

// A disk that runs full: a small tmpfs filled up to a few KiB when this process may mount one
// (Linux), otherwise every write failing with ENOSPC after the given number of writes went
// through.
class FullDisk {
public:
    // Mounting needs privilege. On success the mount point is handed to the fixture, so TearDown
    // detaches it even if the test stops early. On failure, Mounted stays false and RunFull falls
    // back to fault injection.
    FullDisk(const std::string& folder, [[maybe_unused]] std::string& mountPoint) : Folder(folder) {
        stdfs::create_directories(folder);
#ifndef _WIN32
        // A 1 MiB tmpfs mounted over the folder just created, so files written there afterwards
        // land on it.
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0) {
            mountPoint = folder;
            Mounted = true;
        }
#endif
    }
    // Chooses between filling a real disk and injecting write failures.
    bool Mounted = false;

    // From here on, no file of the given size fits on the disk any more.
    void RunFull(int writesThatPass) {
        // With no mount, writes at the Write fault point fail with ENOSPC once writesThatPass
        // writes have gone through.
        if (!Mounted) {
            platform::InjectFault(platform::FaultPoint::Write, std::errc::no_space_on_device,
                                  writesThatPass);
            return;
        }
#ifndef _WIN32
        // Free space is f_bavail blocks times f_frsize bytes, the space available to this process.
        struct statvfs disk {};
        ASSERT_EQ(::statvfs(Folder.c_str(), &disk), 0);
        std::uint64_t free = std::uint64_t{disk.f_bavail} * disk.f_frsize;
        // Guards the subtraction below against unsigned wrap-around; a failed ASSERT returns from
        // RunFull.
        ASSERT_GT(free, 16384u);
        // Leaves 16384 bytes free. For example, 1,040,384 free bytes gives a 1,024,000-byte
        // filler, too little room left for the 300 KiB new file.
        WriteFile(Folder + "/filler", std::string(free - 16384, 'f'));
#endif
    }
    // Called right after the failing command, so the second command finds space again.
    void FreeSpace() {
        platform::ClearFaults();
        if (Mounted)
            stdfs::remove(Folder + "/filler");
    }

private:
    // The folder that may be the tmpfs mount point and holds the filler.
    std::string Folder;
};

TEST_F(EdgeInputTest, FullTargetDiskFailsTheRunAndKeepsTheOldFilesWhole) {
    // 200 KiB and 300 KiB, both far beyond the 16 KiB left free on the tmpfs.
    const std::string oldBig(200 * 1024, 'o');
    const std::string newBig(300 * 1024, 'n');
    // The job file lives off the full disk; a job run writes it twice before the copy, and
    // the target's marker once. The job keeps no versions here: a full disk is what is tried,
    // and the run is let go as the backup it now is (a target of no job is otherwise held).
    const struct {
        const char* Name;
        bool ViaRun;
        // Passed to RunFull and used only when no tmpfs could be mounted.
        int WritesBeforeTheCopy;
    } commands[] = {{"sync", false, 0}, {"run", true, 3}};
    // Each command gets a fresh disk: the tmpfs is unmounted and the folder removed at the end of
    // every pass.
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Name);
        stdfs::remove_all(Temp / "config");
        stdfs::remove_all(Temp / "src");
        // Constructed after config and src are cleared. The files below are written after
        // mounting, so they land on the tmpfs.
        FullDisk disk(Temp / "disk", MountPoint);
        // Only big.bin differs; the walk meets it first.
        WriteFile(Temp / "src/big.bin", newBig);
        WriteFile(Temp / "disk/dst/big.bin", oldBig);
        // gone.txt exists only in the target, so a mirror removes it.
        WriteFile(Temp / "disk/dst/gone.txt", "only in the backup");
        // same.txt gets the same bytes and the same modification time on both sides.
        for (const char* side : {"src", "disk/dst"}) {
            WriteFile(Temp / side + "/same.txt", "unchanged");
            SetModified(Temp / side + "/same.txt", 1600000000);
        }
        if (command.ViaRun) {
            WriteFile(JobFile(), Header + JobLine(1, Temp / "src", Temp / "disk/dst"));
            // keep_days = 0 is set for job 1 in the settings file beside the job file.
            WriteFile(JobSettingsPath(JobFile()), "[job 1]\nkeep_days = 0\n");
        }

        // Filled only now, so writing the setup files above is not affected by the full disk.
        disk.RunFull(command.WritesBeforeTheCopy);
        CliResult full = command.ViaRun ? RunCli({"run", "--yes"})
                                        : RunCli({"sync", Temp / "src", Temp / "disk/dst"});
        // Space is freed before any expectation, so failed checks do not leave the disk full for
        // the second command.
        disk.FreeSpace();
        EXPECT_EQ(full.Status, cli::ExitFailed) << full.Out << full.Err;
        if (!command.ViaRun) {
            // For sync, the failure names the folder pair with trailing separators joined by an
            // arrow.
            EXPECT_NE(full.Err.find("In the folders (innermost first):\n  " +
                                    Temp / "src/ \u2192 " + Temp / "disk/dst/\n"),
                      std::string::npos)
                << full.Err;
            EXPECT_NE(full.Err.find("the run failed"), std::string::npos) << full.Err;
        }
        // gone.txt is absent from the expected set, so the deletion still happened after big.bin
        // failed to copy.
        EXPECT_EQ(BackupTreeOf(Temp / "disk/dst"), (std::set<std::string>{"big.bin", "same.txt"}))
            << "no temporary file is left; the walk went on past the failure";
        EXPECT_EQ(ReadFile(Temp / "disk/dst/big.bin"), oldBig) << "the old file is whole";

        // With space back, the same command must finish and bring the new big.bin across.
        CliResult freed =
            command.ViaRun ? RunCli({"run"}) : RunCli({"sync", Temp / "src", Temp / "disk/dst"});
        EXPECT_EQ(freed.Status, cli::ExitOk) << freed.Out << freed.Err;
        EXPECT_EQ(BackupTreeOf(Temp / "disk/dst"), (std::set<std::string>{"big.bin", "same.txt"}));
        EXPECT_EQ(ReadFile(Temp / "disk/dst/big.bin"), newBig);

#ifndef _WIN32
        // Unmounted and cleared here, so TearDown does not detach it a second time.
        if (disk.Mounted) {
            ASSERT_EQ(::umount2(MountPoint.c_str(), MNT_DETACH), 0);
            MountPoint.clear();
        }
#endif
        // Removes what was on the tmpfs or what was written under injected faults, before the next
        // pass rebuilds it.
        stdfs::remove_all(Temp / "disk");
    }
}

// --- A damaged job file ---------------------------------------------------------------------

enum class Damage { Bytes, Unreadable, Folder };

// One way to damage the job file, and how each command must answer it.
struct DamageCase {
    const char* Name;
    Damage Kind;
    std::string Bytes; // "{J1}", "{J2}": a whole job line of job 1 or 2, with its CR LF
    // Expected statuses of jobs, run and a following add, in that order.
    int JobsStatus;
    int RunStatus;
    int AddStatus;
    // Also decides which check applies: a Warning wins, then an empty Message means a clean load,
    // and otherwise Message must appear.
    std::string Message; // in what jobs and run print; empty: the file loads
    // Every byte was taken into the table: the jobs live on even where the bytes do not.
    bool WhollyRead;
    // Defaults to empty, so cases that list no warning need not name it.
    std::string Warning = {}; // in what jobs and run print as a warning
};

// Each damage case runs twice, first with jobs and then with run. Add and jobs follow each time,
// and the original bytes must survive somewhere.
TEST_F(EdgeInputTest, DamagedJobFileIsReportedAndNeverWrittenOver) {
    // The length 20 is given explicitly so the embedded zero byte is kept, instead of ending the
    // string.
    const std::string garbage("\x1F\x8B\x08\x00\x11\xFE\r\n\"\xFF,,\x80\x90\n\x7F\"ID\r\n\xEF", 20);
    // The cut-off case's second line breaks off inside its source folder, so job 2 never loads.
    const DamageCase cases[] = {
        {"cut off in the middle of a line", Damage::Bytes,
         Header + "{J1}" + "\"2\",\" \",\"M\",\"7\",\"/home/us", 0, 0, 0, "", false,
         "The last line, line 3 of \"{F}\", is cut off in the middle: it was left out."},
        {"a line without its final comma", Damage::Bytes,
         Header + "\"1\",\" \",\"M\",\"7\",\"{S}\",\"{T}\"\r\n", 0, 0, 0, "", true},
        {"a bad ID", Damage::Bytes, Header + "\"x1\",\" \",\"M\",\"7\",,,,,\r\n", 1, 1, 1,
         "'x1' is not a valid integer value for field 'ID'", false},
        {"a date that is no date", Damage::Bytes,
         Header + "\"1\",\" \",\"M\",\"7\",\"{S}\",\"{T}\",\"2024-13-45 10:00:00\",,\r\n", 0, 0, 0,
         "", true,
         "The last update '2024-13-45 10:00:00' on line 2 of \"{F}\" is not a date and time: "
         "the job counts as never run and runs at the next check."},
        {"binary garbage", Damage::Bytes, garbage, 1, 1, 1,
         "The first line of the file names no column of the job list. Reading stopped at line 1 "
         "of \"{F}\". The file stays as it is until the next change",
         false},
        {"a UTF-8 byte-order mark", Damage::Bytes, "\xEF\xBB\xBF" + Header + "{J1}", 0, 0, 0, "",
         true},
        {"CR-only line ends", Damage::Bytes,
         "\"ID\",\"Source folder\",\"Target "
         "folder\",\r\"1\",\"{S}\",\"{T}\",\r\"2\",\"{S}\",\"{T}\","
         "\r",
         0, 0, 0, "", true},
#ifndef _WIN32
        // Changing commands refuse what they cannot read: the file stays for the user to mend.
        {"unreadable", Damage::Unreadable, Header + "{J1}", 1, 1, 1,
         "Cannot open file \"{F}\". Permission denied. The file stays as it is until the next "
         "change",
         false},
        {"a folder", Damage::Folder, "", 1, 1, 1,
         "Cannot open file \"{F}\". Is a directory. The file stays as it is until the next change",
         false},
#endif
    };
    // jobs reads only, while run may also save the file. Both come before add, so either may be
    // what first meets the damage.
    for (const DamageCase& c : cases) {
        for (const char* first : {"jobs", "run"}) {
            SCOPED_TRACE(std::string(c.Name) + ", then " + first);
            // Without config, each pass writes its job file from nothing.
            stdfs::remove_all(Temp / "config");
            stdfs::remove_all(Temp / "backup");
            WriteFile(Temp / "src/a.txt", "alpha");
            stdfs::create_directories(Temp / "backup");
            // J1 becomes the whole line of job 1 backing Temp/src up to Temp/backup/one. S and T
            // become those folders with separators, and F becomes the job file path.
            auto fill = [&](std::string text) {
                const std::pair<std::string, std::string> keys[] = {
                    {"{J1}", JobLine(1, Temp / "src", Temp / "backup/one")},
                    {"{S}", Temp / "src/"},
                    {"{T}", Temp / "backup/one/"},
                    {"{F}", JobFile()}};
                for (const auto& [key, value] : keys)
                    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                        text.replace(at, key.size(), value);
                return text;
            };
            const std::string bytes = fill(c.Bytes);
            std::string original = bytes;
            // Here the job file path is a folder holding the file inner. Its expected form,
            // "folder:inside", matches how JobFileAndKeptCopies shows folders.
            if (c.Kind == Damage::Folder) {
                WriteFile(JobFile() + "/inner", "inside");
                original = "folder:inside";
            } else {
                WriteFile(JobFile(), bytes);
#ifndef _WIN32
                // The file is written first and only then made mode 0, so its bytes are in place
                // for the comparison afterwards.
                if (c.Kind == Damage::Unreadable)
                    ::chmod(JobFile().c_str(), 0);
#endif
            }

            // All three commands run in one unprivileged call. Each result is Encoded and
            // appended, then Decoded back into a list of three.
            std::vector<CliResult> results = Decoded(RunUnprivileged(Temp.Path(), [&] {
                // One after the other: the operands of a + may run in any order.
                std::string text = Encoded(RunCli({first}));
                text += Encoded(RunCli({"add", Temp / "more", Temp / "backup/more"}));
                return text + Encoded(RunCli({"jobs"}));
            }));
            // Exactly three results, or the indexing below is invalid.
            ASSERT_EQ(results.size(), 3u);
            const CliResult& command = results[0];
            const CliResult& add = results[1];
            const CliResult& list = results[2];

            EXPECT_EQ(command.Status, std::string(first) == "jobs" ? c.JobsStatus : c.RunStatus)
                << command.Out << command.Err;
            // Here Message is ignored: a warning means the file loaded, so only the warning text
            // is checked.
            if (!c.Warning.empty()) {
                EXPECT_NE(command.Err.find("varnholt-cli: warning: " + fill(c.Warning)),
                          std::string::npos)
                    << command.Err;
            } else if (c.Message.empty()) {
                EXPECT_EQ(command.Err, "");
                // A clean load shows the source folder in the listing from jobs, or the run
                // finishing job 1.
                EXPECT_NE(command.Out.find(std::string(first) == "jobs" ? Temp / "src/"
                                                                        : "Backup #1 finished."),
                          std::string::npos)
                    << command.Out;
            } else {
                EXPECT_NE(command.Err.find("varnholt-cli: " + fill(c.Message)), std::string::npos)
                    << command.Err;
            }
            // Add's status tells whether the damage blocks changes or only loses what could not be
            // read.
            EXPECT_EQ(add.Status, c.AddStatus) << add.Out << add.Err;

            // Fully read: the listing starts a line with job 1 and names its source, and no unread
            // copy was made.
            if (c.WhollyRead) {
                EXPECT_NE(list.Out.find("\n1 "), std::string::npos) << list.Out;
                EXPECT_NE(list.Out.find(Temp / "src/"), std::string::npos) << list.Out;
                EXPECT_EQ(JobFileAndKeptCopies().size(), 1u) << "nothing was moved aside";
            } else {
                // Partly read or unreadable: the original bytes must still be either the job file
                // or a kept unread copy.
                bool kept = false;
                for (const auto& [name, content] : JobFileAndKeptCopies())
                    kept = kept || content == original;
                EXPECT_TRUE(kept) << "the original bytes are in neither the job file nor a copy";
            }
            // A successful add shows the new job in the final listing. A refused add says nothing
            // changed and leaves only the job file, still holding its original bytes.
            if (add.Status == cli::ExitOk) {
                EXPECT_NE(list.Out.find(Temp / "more/"), std::string::npos) << list.Out;
            } else {
                EXPECT_NE(add.Err.find("varnholt-cli: nothing was changed."), std::string::npos)
                    << add.Err;
                EXPECT_EQ(JobFileAndKeptCopies(), (std::vector<std::pair<std::string, std::string>>{
                                                      {"backups.csv", original}}))
                    << "refused commands and reading leave the file as it was";
            }
        }
    }
}

// --- Job files as editors and cut-short saves leave them ------------------------------------

// The IDs of the jobs that a listing of `jobs` shows, in order.
std::vector<int> ListedIds(const std::string& listing) {
    // Skips the first line as the heading, then reads the number at the start of each later line
    // with atoi. A line that does not start with digits gives 0.
    std::vector<int> ids;
    std::size_t at = listing.find('\n');
    // The at + 1 < size test stops at a final newline. For example, "ID\n1 a\n2 b\n" gives {1, 2}.
    while (at != std::string::npos && at + 1 < listing.size()) {
        ids.push_back(std::atoi(listing.c_str() + at + 1));
        at = listing.find('\n', at + 1);
    }
    return ids;
}

// Job files with any line ending, a BOM, a cut last line or repeated IDs must load. A new ID must
// then go above every ID read, even one on a line that was left out.
TEST_F(EdgeInputTest, JobFilesLoadAsTheyComeAndNewIdsStayAboveEveryOneSeen) {
    const std::string garbage("\x1F\x8B\x08\x00\x11\xFE\r\n\"\xFF,,\x80\x90\n\x7F\"ID\r\n\xEF", 20);
    // JobLine minus its CR LF, with the given ending instead; job N backs up Temp/srcN. For
    // example, line(4, "") has no line end at all.
    auto line = [&](int id, const std::string& end) {
        std::string text = JobLine(id, Temp / ("src" + std::to_string(id)), Temp / "backup/x");
        return text.substr(0, text.size() - 2) + end;
    };
    // Header's CR LF is swapped for the same ending, so every line of the file ends alike.
    auto file = [&](const std::string& end, std::initializer_list<int> ids) {
        std::string text = Header.substr(0, Header.size() - 2) + end;
        for (int id : ids)
            text += line(id, end);
        return text;
    };
    // In "last line cut", job 5's line is cut to 40 bytes and left out, yet the next ID is 6. In
    // "duplicate IDs", the second 3 becomes 4, and add then gets 5.
    const struct {
        const char* Name;
        std::string Bytes;
        int JobsStatus;
        std::vector<int> Listed;
        // Matched after the "varnholt-cli: " prefix, with {F} replaced by the job file path.
        std::string Told; // in what jobs writes to Err; empty: nothing
        // Also the ID that add must report in "Added backup #N:".
        int AddedId;      // 0: add refuses
        // The IDs listed by jobs after the add, in order: the added job comes last.
        std::vector<int> IdsAfterAdd;
    } cases[] = {
        {"CR LF", file("\r\n", {1, 2}), 0, {1, 2}, "", 3, {1, 2, 3}},
        {"LF", file("\n", {1, 2}), 0, {1, 2}, "", 3, {1, 2, 3}},
        {"CR", file("\r", {1, 2}), 0, {1, 2}, "", 3, {1, 2, 3}},
        {"LF, the last line without one",
         file("\n", {1, 2}) + line(4, ""),
         0,
         {1, 2, 4},
         "",
         5,
         {1, 2, 4, 5}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF" + file("\r\n", {1, 2}),
         0,
         {1, 2},
         "",
         3,
         {1, 2, 3}},
        {"last line cut",
         file("\r\n", {1, 2}) + line(5, "").substr(0, 40),
         0,
         {1, 2},
         "warning: The last line, line 4 of \"{F}\", is cut off in the middle",
         6,
         {1, 2, 6}},
        {"duplicate IDs",
         file("\r\n", {3, 3, 1}),
         0,
         {3, 4, 1},
         "warning: Job #3 on line 3 of \"{F}\" has the ID of a job before it: it is job #4 now.",
         5,
         {3, 4, 1, 5}},
        {"garbage",
         garbage,
         1,
         {},
         "The first line of the file names no column of the job list",
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without a job file or kept copies.
        stdfs::remove_all(Temp / "config");
        WriteFile(JobFile(), c.Bytes);
        // Replaces every {F} with the job file path.
        auto told = [&](std::string text) {
            for (std::size_t at; (at = text.find("{F}")) != std::string::npos;)
                text.replace(at, 3, JobFile());
            return text;
        };

        CliResult jobs = RunCli({"jobs"});
        EXPECT_EQ(jobs.Status, c.JobsStatus) << jobs.Err;
        EXPECT_EQ(ListedIds(jobs.Out), c.Listed) << jobs.Out;
        if (c.Told.empty())
            EXPECT_EQ(jobs.Err, "");
        else
            EXPECT_NE(jobs.Err.find("varnholt-cli: " + told(c.Told)), std::string::npos)
                << jobs.Err;
        // jobs leaves the bytes exactly as written and makes no kept copy, even for the cut and
        // duplicate cases.
        EXPECT_EQ(JobFileAndKeptCopies(),
                  (std::vector<std::pair<std::string, std::string>>{{"backups.csv", c.Bytes}}))
            << "jobs only reads";

        CliResult add = RunCli({"add", Temp / "more", Temp / "backup/more"});
        // Garbage is refused by add, and the file keeps its bytes.
        if (c.AddedId == 0) {
            EXPECT_EQ(add.Status, cli::ExitFailed);
            EXPECT_EQ(ReadFile(JobFile()), c.Bytes);
            continue;
        }
        EXPECT_EQ(add.Status, cli::ExitOk) << add.Err;
        EXPECT_NE(add.Out.find("Added backup #" + std::to_string(c.AddedId) + ":"),
                  std::string::npos)
            << add.Out;
        std::vector<int> ids;
        // Any kept copy must hold the bytes as they stood, and add must warn with its full path.
        // Nothing here requires that a copy exists.
        for (const auto& [name, content] : JobFileAndKeptCopies()) {
            if (name != "backups.csv") {
                EXPECT_EQ(content, c.Bytes) << "the file as it stood is kept whole";
                EXPECT_NE(add.Err.find("varnholt-cli: warning: the job file as it stood is kept "
                                       "as \"" +
                                       JobFolder() + platform::PathSeparator + name + "\""),
                          std::string::npos)
                    << add.Err;
            }
        }
        // After add has saved the file, a second jobs reads it without a warning, even where the
        // first read warned.
        CliResult after = RunCli({"jobs"});
        EXPECT_EQ(after.Err, "") << "the saved file reads whole";
        EXPECT_EQ(ListedIds(after.Out), c.IdsAfterAdd) << after.Out;
    }
}

// Only whole decimal numbers from 1 to 36500 are taken. Leading zeros are accepted; a sign, a
// blank, a unit, a hex prefix or a fraction is not.
TEST_F(EdgeInputTest, IntervalIsAWholeNumberOfDaysUpToAHundredYears) {
    const struct {
        const char* Text;
        int Days; // 0: refused
    } cases[] = {
        {"1", 1},
        {"30", 30},
        {"007", 7},
        {"36500", 36500},
        {"36501", 0},
        {"0", 0},
        {"-3", 0},
        {"+3", 0},
        {"1.5", 0},
        {"abc", 0},
        {"30d", 0},
        {"0x10", 0},
        {"$10", 0},
        {" 7", 0},
        {"", 0},
        {"100000000", 0},
        {"99999999999999999999", 0},
    };
    // Counts accepted adds, which is also the ID each new job gets and the name of its target
    // folder.
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Refused cases do not increase added, so they reuse the name of the next target folder.
        CliResult result = RunCli({"add", Temp / "data", Temp / ("backup/" + std::to_string(added)),
                                   std::string("--interval=") + c.Text});
        // Every refusal is a usage error quoting the text as given, including the empty one.
        if (c.Days == 0) {
            EXPECT_EQ(result.Status, cli::ExitUsage);
            EXPECT_NE(result.Err.find("varnholt-cli: --interval takes a whole number of days "
                                      "from 1 to 36500, not '" +
                                      std::string(c.Text) + "'"),
                      std::string::npos)
                << result.Err;
            continue;
        }
        ++added;
        EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
        EXPECT_NE(result.Out.find("every " + std::to_string(c.Days) + " days"), std::string::npos)
            << result.Out;
        // The interval is saved in the fourth field without leading zeros. For example, "007" is
        // the third job added, so its line begins "3"," ","M","7".
        EXPECT_NE(ReadFile(JobFile()).find("\"" + std::to_string(added) + "\",\" \",\"M\",\"" +
                                           std::to_string(c.Days) + "\""),
                  std::string::npos);
    }
    // Four accepted: 1, 30, 007 and 36500.
    EXPECT_EQ(added, 4);
}

// add accepts folders that do not exist now and warns once for each one missing. It never creates
// them.
TEST_F(EdgeInputTest, MissingSourceOrTargetParentIsAcceptedWithAWarning) {
    // data and share/backup exist; offline and nas never do.
    stdfs::create_directories(Temp / "data");
    stdfs::create_directories(Temp / "share/backup");
    const struct {
        const char* Name;
        const char* Source;
        const char* Target;
        // Only a piece of each warning is needed, and there must be exactly as many stderr lines
        // as warnings.
        std::vector<std::string> Warnings; // "{S}" the source, "{P}" the target's parent
    } cases[] = {
        {"both there", "data", "share/data", {}},
        {"target there, parent too", "data", "share/backup", {}},
        {"source missing",
         "offline",
         "share/data",
         {"the source folder {S} is not there now; the job fails until it is"}},
        {"target's parent missing",
         "data",
         "nas/backup/data",
         {"the folder {P} that is to hold the target folder is not there now"}},
        {"both missing",
         "offline",
         "nas/backup/data",
         {"the source folder {S} is not there now", "the folder {P} that is to hold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without a job file, so every add creates job 1.
        stdfs::remove_all(Temp / "config");
        CliResult result = RunCli({"add", Temp / c.Source, Temp / c.Target});
        EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
        EXPECT_NE(result.Out.find("Added backup #1"), std::string::npos);
        std::string source = Temp / c.Source;
        // For example, Temp/nas/backup/data gives Temp/nas/backup as the folder that should hold
        // the target.
        std::string parent = platform::ParentFolder(Temp / c.Target);
        // One newline per warning, so a case with no warnings must leave stderr empty.
        std::size_t lines = std::count(result.Err.begin(), result.Err.end(), '\n');
        EXPECT_EQ(lines, c.Warnings.size()) << result.Err;
        for (std::string warning : c.Warnings) {
            // Only {S} goes through Filled, given an empty target; {P} is replaced separately
            // below.
            warning = Filled(warning, source, "");
            for (std::size_t at; (at = warning.find("{P}")) != std::string::npos;)
                warning.replace(at, 3, parent);
            EXPECT_NE(result.Err.find("varnholt-cli: warning: " + warning), std::string::npos)
                << result.Err;
        }
    }
    // Checked after every case: no add created the missing source or the target's missing parents.
    EXPECT_FALSE(stdfs::exists(Temp / "offline")) << "add makes no folder";
    EXPECT_FALSE(stdfs::exists(Temp / "nas"));
}

} // namespace
} // namespace varnholt::test
