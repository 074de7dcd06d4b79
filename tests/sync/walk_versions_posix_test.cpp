// SPDX-License-Identifier: GPL-3.0-or-later
// The walk with a version store on what only POSIX shows: read-only backups that an
// unprivileged user must still move aside, a file system mounted inside the target that no
// rename can leave, a target that ignores letter case, and a run killed with SIGKILL.

#include "support/killed_child.h"
#include "support/mounted_file_system.h"
#include "support/unprivileged.h"
#include "sync/file_copy.h"
#include "sync/sync_folders.h"
#include "sync/version_listing.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sys/mount.h>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr UtcTime RunTime{1'800'000'000, 0};

class SyncFoldersVersionsPosixTest : public VersionStoreFixture {
protected:
    void PutSource(const std::string& path, const std::string& content) {
        WriteFile(Below(Source, path), content);
        SetModifiedExactly(Below(Source, path), 1'750'000'000 + ++Written * 1000, 0);
    }

    // A mirror run with a store, as one text: its result, the store's stamp and its log.
    std::string SyncWithVersions() {
        RunVersions versions;
        if (std::error_code error = versions.Begin(Target, RunTime, 7))
            return "Begin: " + error.message();
        SyncOptions options;
        options.Versions = &versions;
        const bool result = SyncFolders(Source, Target, SyncMirror, options);
        const std::error_code finished = versions.Finish();
        return Outcome(result && !finished);
    }

    const std::string Source = Temp / "source";
};

struct ReadOnlyCase {
    std::string Name;
    std::string Path;   // the read-only backup file, in a read-only folder
    bool InSource;      // the source has a new version of it; otherwise it is deleted
    std::string Locked; // its read-only folder, and those above it up to the first level
    std::string Stays;  // a source file beside, which keeps what the case does not delete
};

class SyncFoldersVersionsReadOnly : public SyncFoldersVersionsPosixTest,
                                    public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(SyncFoldersVersionsReadOnly, AReadOnlyBackupMovesAsideAndKeepsItsMode) {
    const ReadOnlyCase& param = GetParam();
    Put(param.Path, "the read-only backup");
    PutSource(param.Stays, "stays");
    if (param.InSource)
        PutSource(param.Path, "its new version");
    const TreeState before = StateOf(Target);
    ChangeMode(Below(Target, param.Path), 0444);
    for (std::string folder = param.Locked; !folder.empty();) {
        ChangeMode(Below(Target, folder), 0555);
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash);
    }

    const std::string outcome = RunUnprivileged(Temp.Path(), [&] { return SyncWithVersions(); });

    EXPECT_EQ(outcome, "true|");
    const std::vector<KeptVersion> kept = ListVersions(Target, Native(param.Path));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0].File), "the read-only backup");
    EXPECT_EQ(std::to_string(ModifiedNs(kept[0].File)),
              before.at(param.Path).substr(before.at(param.Path).rfind(' ') + 1));
    EXPECT_EQ(Permissions(kept[0].File), 0444u);
    EXPECT_EQ(param.InSource, stdfs::exists(Below(Target, param.Path)));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SyncFoldersVersionsReadOnly,
    ::testing::Values(ReadOnlyCase{"Replaced", "locked/file", true, "locked", "locked/stays"},
                      ReadOnlyCase{"Deleted", "locked/file", false, "locked", "locked/stays"},
                      ReadOnlyCase{"DeletedTree", "tree/sub/file", false, "tree/sub", "other"}),
    CaseName());

// A file system of its own mounted inside the target: no rename takes a file from it into
// the store. Only root mounts; the mount is seen only by this test program.
class MountInsideTarget {
public:
    explicit MountInsideTarget(const std::string& folder) : Small(MountKind::SmallTmpfs) {
        if (!Small.Unavailable().empty())
            return;
        stdfs::create_directories(folder);
        if (::mount(Small.Path().c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0)
            Folder = folder;
    }
    ~MountInsideTarget() {
        if (!Folder.empty())
            ::umount2(Folder.c_str(), MNT_DETACH);
    }
    MountInsideTarget(const MountInsideTarget&) = delete;
    MountInsideTarget& operator=(const MountInsideTarget&) = delete;

    bool Mounted() const { return !Folder.empty(); }

private:
    MountedFileSystem Small;
    std::string Folder;
};

struct NoMoveCase {
    std::string Name;
    std::string Path;    // below the mounted folder "mnt"
    std::string Changed; // the path the step names in its line
    bool InSource;
};

class SyncFoldersVersionsNoMove : public SyncFoldersVersionsPosixTest,
                                  public ::testing::WithParamInterface<NoMoveCase> {};

TEST_P(SyncFoldersVersionsNoMove, AFileThatCannotMoveAsideStaysAndTheStepFails) {
    const NoMoveCase& param = GetParam();
    MountInsideTarget mount(Below(Target, "mnt"));
    if (!mount.Mounted())
        GTEST_SKIP() << "no file system can be mounted inside the target here";
    Put("mnt/" + param.Path, "the old backup");
    PutSource("mnt/other.txt", "keeps the source from being empty");
    if (param.InSource)
        PutSource("mnt/" + param.Path, "the new version");
    const TreeState before = StateOf(Below(Target, "mnt"));

    const std::string outcome = SyncWithVersions();

    const std::string line = ReasonLine("move aside", Below(Target, "mnt/" + param.Changed),
                                        std::errc::cross_device_link);
    EXPECT_TRUE(outcome.starts_with("false|")) << outcome;
    EXPECT_NE(outcome.find(line), std::string::npos) << outcome;
    TreeState after = StateOf(Below(Target, "mnt"));
    EXPECT_EQ(after.at(param.Path), before.at(param.Path)) << "the old file stays as it was";
    for (const auto& [name, state] : after)
        EXPECT_FALSE(IsCopyTempName(name.substr(name.rfind('/') + 1))) << name;
    EXPECT_TRUE(ListVersions(Target, Native("mnt/" + param.Path)).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, SyncFoldersVersionsNoMove,
                         ::testing::Values(NoMoveCase{"Replace", "a.txt", "a.txt", true},
                                           NoMoveCase{"Delete", "a.txt", "a.txt", false},
                                           NoMoveCase{"DeleteTree", "tree/a.txt", "tree", false}),
                         CaseName());

TEST_F(SyncFoldersVersionsPosixTest, ASourceEntryOfTheReservedNameInAnyCaseIsPassedOverOnExfat) {
    MountedFileSystem exfat(MountKind::Exfat);
    if (!exfat.Unavailable().empty())
        GTEST_SKIP() << exfat.Unavailable();
    const std::string target = Below(exfat.Path(), "backup");
    WriteFile(Below(target, ".varnholt/marker"), "job 7");
    PutSource(".VARNHOLT/marker", "the source's own");
    PutSource("a.txt", "a");

    ASSERT_TRUE(SyncFolders(Source, target, SyncMirror)) << SyncProgress.RunLog.Get();

    EXPECT_EQ(SyncProgress.RunLog.Get(), ReservedNameLine(Below(Source, ".VARNHOLT")) + "\r\n");
    EXPECT_EQ(ReadFile(Below(target, ".varnholt/marker")), "job 7");
    EXPECT_EQ(ReadFile(Below(target, "a.txt")), "a");
}

// A mirror run with a store, killed with SIGKILL at any moment, leaves each backup file it
// began with in the backup or in the store, never in neither.
class SyncFoldersVersionsKilledTest : public SyncFoldersVersionsPosixTest {
protected:
    static constexpr int Files = 60;

    // The backup's files, each with a content of its own: the source keeps a third of them as
    // they are, replaces a third and lacks a third, and lacks one folder of them whole.
    ChildRun RunInChild(std::optional<std::chrono::nanoseconds> delay) {
        stdfs::remove_all(Target);
        stdfs::remove_all(Source);
        Originals.clear();
        for (int i = 0; i < Files; ++i) {
            const std::string name = (i % 10 == 0 ? "gone/" : "folder/") + std::to_string(i);
            const std::string content =
                "backup " + std::to_string(i) + Pattern(20'000, static_cast<unsigned>(i));
            Put(name, content);
            Originals[name] = content;
            if (i % 10 == 0 || i % 3 == 2)
                continue;
            PutSource(name, i % 3 == 1 ? "source " + std::to_string(i) : content);
            if (i % 3 != 0)
                continue;
            for (const std::string& root : {Source, Target})
                SetModifiedExactly(Below(root, name), 1'700'000'000 + i, 0);
        }
        return RunKilledAfter(
            [&] {
                RunVersions versions;
                if (versions.Begin(Target, RunTime, 7))
                    return 2;
                SyncOptions options;
                options.Versions = &versions;
                const bool result = SyncFolders(Source, Target, SyncMirror, options);
                return result && !versions.Finish() ? 0 : 1;
            },
            delay);
    }

    // The original files found neither in the backup nor in the store, by content.
    std::vector<std::string> Lost() const {
        const std::set<std::string> nothing;
        std::multiset<std::string> found;
        // A kill before the run's record was begun leaves no store.
        for (const std::string& root : {Target, VersionsFolder(Target)})
            for (const std::string& name : stdfs::exists(root) ? TreeOf(root) : nothing)
                if (!name.ends_with('/'))
                    found.insert(ReadFile(Below(root, name)));
        std::vector<std::string> lost;
        for (const auto& [name, content] : Originals)
            if (found.count(content) == 0)
                lost.push_back(name);
        return lost;
    }

    std::map<std::string, std::string> Originals;
};

TEST_F(SyncFoldersVersionsKilledTest, KilledRunLeavesEveryOldFileInTheBackupOrInTheStore) {
    const int killed = KillAtRandomMoments(
        [&](std::optional<std::chrono::nanoseconds> delay) { return RunInChild(delay); },
        [&](int trial) { EXPECT_EQ(Lost(), std::vector<std::string>{}) << "trial " << trial; }, 20,
        1.2);
    EXPECT_GT(killed, 0) << "no kill came while the run went on";
}

} // namespace
} // namespace varnholt
