// SPDX-License-Identifier: GPL-3.0-or-later
// The version store on what only POSIX shows: names that hold line breaks, tabs and
// backslashes, a store on another file system than the backup file (no rename can reach it,
// and the move must not turn into a copy), read-only backups moved by an unprivileged user,
// and a process killed with SIGKILL in the middle of its moves.

#include "platform/file_system.h"
#include "support/killed_child.h"
#include "sync/restore.h"
#include "sync/retention.h"
#include "sync/version_listing.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sys/stat.h>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr UtcTime RunTime{1'800'000'000, 0};
constexpr UtcTime BeforeTheRun{1'799'999'999, 0};

class VersionStorePosixTest : public VersionStoreFixture {};

TEST_F(VersionStorePosixTest, NamesWithAnyCharacterComeBackFromTheStore) {
    const std::vector<std::string> names = {
        "tab\there",         "line\nbreak", "carriage\rreturn",   "back\\slash",
        "looks\\x41escaped", "ünïcødé €",   "deep/er\n/and\tmore"};
    for (const std::string& name : names)
        Put(name, "content of " + name);
    const TreeState before = StateOf(Target);
    RunVersions run;
    ASSERT_FALSE(run.Begin(Target, RunTime, 1));
    for (const std::string& name : names)
        ASSERT_FALSE(run.MoveAside(Native(name), VersionEvent::Deleted)) << name;
    ASSERT_FALSE(run.Finish());

    for (const std::string& name : names) {
        std::vector<KeptVersion> versions = ListVersions(Target, Native(name));
        ASSERT_EQ(versions.size(), 1u) << name;
        EXPECT_EQ(ReadFile(versions[0].File), "content of " + name);
    }
    const std::string destination = Temp / "restored";
    EXPECT_TRUE(RestoreState(Target, BeforeTheRun, destination).Failures.empty());
    EXPECT_EQ(StateOf(destination), before);
}

// A folder of the shared-memory file system, which is another one than the temporary
// folder's on most machines.
class OtherFileSystemFolder {
public:
    OtherFileSystemFolder() {
        std::string pattern = "/dev/shm/varnholt-test-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            Path = pattern;
    }
    ~OtherFileSystemFolder() {
        if (!Path.empty())
            stdfs::remove_all(Path);
    }
    OtherFileSystemFolder(const OtherFileSystemFolder&) = delete;
    OtherFileSystemFolder& operator=(const OtherFileSystemFolder&) = delete;

    // True when the folder is there, on another file system than `folder`.
    bool ApartFrom(const std::string& folder) const {
        struct stat here {};
        struct stat there {};
        return !Path.empty() && ::stat(folder.c_str(), &here) == 0 &&
               ::stat(Path.c_str(), &there) == 0 && here.st_dev != there.st_dev;
    }

    std::string Path;
};

TEST_F(VersionStorePosixTest, AMoveToAnotherFileSystemFailsAndLeavesTheFile) {
    Put("a.txt", "alpha");
    Put("tree/b.txt", "bravo");
    OtherFileSystemFolder other;
    if (!other.ApartFrom(Target))
        GTEST_SKIP() << "/dev/shm is no other file system than " << Temp.Path() << " here";
    const TreeState before = StateOf(Target);
    // The store's folder is a link to the other file system: each move would cross it.
    const std::string store = Below(Target, std::string(ReservedFolderName));
    stdfs::create_directory_symlink(other.Path, store);

    RunVersions run;
    ASSERT_FALSE(run.Begin(Target, RunTime, 1));
    EXPECT_EQ(run.MoveAside(Native("a.txt"), VersionEvent::Replaced), std::errc::cross_device_link);
    TreeCount moved;
    EXPECT_EQ(run.MoveFolderAside(Native("tree"), moved), std::errc::cross_device_link);
    EXPECT_EQ(moved.Folders, 0);
    ASSERT_FALSE(run.Finish());

    EXPECT_TRUE(ListVersions(Target, Native("a.txt")).empty());
    EXPECT_TRUE(ListVersions(Target, Native("tree/b.txt")).empty());
    for (const std::string& name : TreeOf(other.Path))
        EXPECT_TRUE(name.ends_with('/') || name.ends_with(ManifestSuffix))
            << name << " was copied across";
    // The folders the failed moves made go with the run once it is old.
    PruneOutcome pruned = PruneVersions(Target, {RunTime.Seconds + 31 * 86400, 0}, 30, 3);
    EXPECT_FALSE(pruned.Error) << pruned.Error.message();
    EXPECT_TRUE(ListRuns(Target).empty());
    EXPECT_FALSE(stdfs::exists(RunFolder(Target, run.Stamp())));
    stdfs::remove(store);
    EXPECT_EQ(StateOf(Target), before);
}

TEST_F(VersionStorePosixTest, ReadOnlyBackupsMoveAsideAndKeepTheirMode) {
    Put("locked/file", "read-only file in a read-only folder");
    Put("tree/sub/file", "read-only file deep in a read-only tree");
    for (const char* path : {"locked/file", "tree/sub/file"})
        stdfs::permissions(Below(Target, path), stdfs::perms(0444));
    for (const char* path : {"locked", "tree/sub", "tree"})
        stdfs::permissions(Below(Target, path), stdfs::perms(0555));

    const std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        RunVersions run;
        TreeCount moved;
        std::error_code errors[] = {run.Begin(Target, RunTime, 1),
                                    run.MoveAside(Native("locked/file"), VersionEvent::Replaced),
                                    run.MoveFolderAside(Native("tree"), moved), run.Finish()};
        std::string text;
        for (const std::error_code& error : errors)
            text += error.message() + ";";
        return text;
    });

    EXPECT_EQ(outcome, "Success;Success;Success;Success;");
    EXPECT_FALSE(stdfs::exists(Below(Target, "locked/file")));
    EXPECT_FALSE(stdfs::exists(Below(Target, "tree")));
    EXPECT_EQ(Permissions(Below(Target, "locked")), 0555u) << "the folder gets its mode back";
    for (const char* path : {"locked/file", "tree/sub/file"}) {
        std::vector<KeptVersion> versions = ListVersions(Target, Native(path));
        ASSERT_EQ(versions.size(), 1u) << path;
        EXPECT_EQ(Permissions(versions[0].File), 0444u) << path;
    }
}

// A process killed with SIGKILL between any two system calls of its moves leaves every file
// in exactly one place, the backup or the store, and a store that restores all of them.
class VersionStoreKilledTest : public VersionStoreFixture {
protected:
    static constexpr int Files = 300;
    static std::string Name(int i) {
        return "folder" + std::to_string(i % 7) + "/file" + std::to_string(i);
    }

    ChildRun MoveAllInChild(std::optional<std::chrono::nanoseconds> delay) {
        stdfs::remove_all(Target);
        for (int i = 0; i < Files; ++i)
            Put(Name(i), "content " + std::to_string(i));
        Before = StateOf(Target);
        return RunKilledAfter(
            [&] {
                RunVersions run;
                bool moved = !run.Begin(Target, RunTime, 1);
                for (int i = 0; moved && i < Files; ++i)
                    moved = !run.MoveAside(Native(Name(i)), VersionEvent::Deleted);
                return moved && !run.Finish() ? 0 : 1;
            },
            delay);
    }

    // The files found in both places or in neither.
    std::vector<std::string> Misplaced(const std::string& stamp) {
        std::vector<std::string> misplaced;
        for (int i = 0; i < Files; ++i)
            if (stdfs::exists(Below(Target, Name(i))) ==
                stdfs::exists(VersionPath(Target, stamp, Name(i))))
                misplaced.push_back(Name(i));
        return misplaced;
    }

    TreeState Before;
};

TEST_F(VersionStoreKilledTest, KilledMovesLeaveEveryFileInOnePlaceAndRestorable) {
    const std::string stamp = RunStamp(RunTime);
    int restores = 0;
    const int killed = KillAtRandomMoments(
        [&](std::optional<std::chrono::nanoseconds> delay) { return MoveAllInChild(delay); },
        [&](int trial) {
            EXPECT_EQ(Misplaced(stamp), std::vector<std::string>{}) << "trial " << trial;
            const std::string destination = Temp / ("restored" + std::to_string(++restores));
            EXPECT_TRUE(RestoreState(Target, BeforeTheRun, destination).Failures.empty());
            EXPECT_EQ(StateOf(destination), Before) << "trial " << trial;
        },
        20, 1.2);
    EXPECT_GT(killed, 0) << "no kill came while the moves went on";
}

} // namespace
} // namespace varnholt
