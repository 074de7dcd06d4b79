// SPDX-License-Identifier: GPL-3.0-or-later
// The walk with a version store: every backup file a run replaces or deletes moves into the
// run's folder of the store first, byte for byte with its time, and the manifest tells each
// step; without a store nothing lands anywhere. And the target's reserved folder is never part
// of the backup: the walk passes it over on both sides.

#include "sync/sync_folders.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr UtcTime RunTime{1'800'000'000, 0};

// The manifest's events as "<kind> <path>" lines, sorted: copies in flight finish in any order.
std::vector<std::string> EventsOf(const std::string& target, const std::string& stamp) {
    Manifest manifest;
    EXPECT_TRUE(ParseManifest(ReadFile(ManifestPath(target, stamp)), manifest));
    static const char* const Kinds[] = {"Replaced", "Deleted", "Added", "AddedFolder",
                                        "DeletedFolder"};
    std::vector<std::string> events;
    for (const ManifestEvent& event : manifest.Events)
        events.push_back(std::string(Kinds[static_cast<int>(event.Kind)]) + " " + event.Path);
    std::sort(events.begin(), events.end());
    return events;
}

class SyncFoldersVersionsTest : public VersionStoreFixture {
protected:
    // A source file with its content and a time of its own, later than every backup's.
    void PutSource(const std::string& path, const std::string& content) {
        WriteFile(Below(Source, path), content);
        SetModifiedExactly(Below(Source, path), 1'750'000'000 + ++Written * 1000, 0);
    }

    // A run of the walk, with a begun record of the store or with none.
    bool Sync(std::uint8_t flags, bool versions) {
        SyncOptions options;
        if (!versions)
            return SyncFolders(Source, Target, flags, options);
        EXPECT_FALSE(Versions.Begin(Target, RunTime, 7));
        options.Versions = &Versions;
        const bool result = SyncFolders(Source, Target, flags, options);
        EXPECT_FALSE(Versions.Finish());
        return result;
    }

    // Each path's old file lies in the run's folder as it was before the run: its content and
    // its time.
    void ExpectKept(const TreeState& before, const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            const std::string kept = VersionPath(Target, Versions.Stamp(), path);
            ASSERT_TRUE(stdfs::exists(kept)) << path << " was not kept";
            const std::string content = ReadFile(kept);
            EXPECT_EQ(std::to_string(std::hash<std::string>{}(content)) + " " +
                          std::to_string(content.size()) + " " + std::to_string(ModifiedNs(kept)),
                      before.at(path))
                << path;
        }
    }

    const std::string Source = Temp / "source";
    RunVersions Versions;
};

using Files = std::vector<std::pair<std::string, std::string>>; // path and content

struct VersionCase {
    std::string Name;
    std::uint8_t Flags = SyncMirror;
    Files Backup;
    Files Sources;
    std::vector<std::string> Kept;   // the backup files the run moves aside
    std::vector<std::string> Events; // the manifest, sorted
};

class SyncFoldersVersionCases : public SyncFoldersVersionsTest,
                                public ::testing::WithParamInterface<VersionCase> {
protected:
    void SetUp() override {
        SyncFoldersVersionsTest::SetUp();
        for (const auto& [path, content] : GetParam().Backup)
            Put(path, content);
        for (const auto& [path, content] : GetParam().Sources)
            PutSource(path, content);
        // A file alike on both sides, which no run touches.
        Put("same.txt", "same");
        PutSource("same.txt", "same");
        SetModifiedExactly(Below(Target, "same.txt"), 1'760'000'000, 0);
        SetModifiedExactly(Below(Source, "same.txt"), 1'760'000'000, 0);
    }
};

TEST_P(SyncFoldersVersionCases, OldFilesMoveIntoTheRunsFolderAndTheBackupFollowsTheSource) {
    const TreeState before = StateOf(Target);

    ASSERT_TRUE(Sync(GetParam().Flags, true)) << SyncProgress.RunLog.Get();

    ExpectKept(before, GetParam().Kept);
    EXPECT_EQ(EventsOf(Target, Versions.Stamp()), GetParam().Events);
    EXPECT_EQ(StateOf(Target), StateOf(Source));
    EXPECT_EQ(LogBesideDeletions(), "");
}

TEST_P(SyncFoldersVersionCases, WithoutAStoreNothingLandsAnywhere) {
    ASSERT_TRUE(Sync(GetParam().Flags, false)) << SyncProgress.RunLog.Get();

    EXPECT_EQ(StateOf(Target), StateOf(Source));
    EXPECT_FALSE(stdfs::exists(StoreFolder(Target)));
    for (const std::string& name : TreeOf(Temp.Path()))
        EXPECT_TRUE(name.starts_with("source/") || name.starts_with("target/")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SyncFoldersVersionCases,
    ::testing::Values(
        VersionCase{"Replaced",
                    SyncMirror,
                    {{"a.txt", "old a"}, {"deep/b.txt", "old b"}},
                    {{"a.txt", "new a, longer"}, {"deep/b.txt", "new b"}},
                    {"a.txt", "deep/b.txt"},
                    {"Replaced a.txt", "Replaced deep/b.txt"}},
        VersionCase{"Deleted",
                    SyncMirror,
                    {{"gone.txt", "gone"}, {"deep/gone.txt", "deep gone"}},
                    {{"deep/new.txt", "new"}},
                    {"gone.txt", "deep/gone.txt"},
                    {"Added deep/new.txt", "Deleted deep/gone.txt", "Deleted gone.txt"}},
        VersionCase{"DeletedTree",
                    SyncMirror,
                    {{"tree/one", "1"}, {"tree/sub/two", "2"}},
                    {{"new/other", "other"}},
                    {"tree/one", "tree/sub/two"},
                    {"Added new/other", "AddedFolder new", "Deleted tree/one",
                     "Deleted tree/sub/two", "DeletedFolder tree", "DeletedFolder tree/sub"}},
        VersionCase{"FileBecomesFolder",
                    SyncMirror,
                    {{"swap", "a file in the backup"}},
                    {{"swap/inner", "now a folder"}},
                    {"swap"},
                    {"Added swap/inner", "AddedFolder swap", "Deleted swap"}},
        VersionCase{"FolderBecomesFile",
                    SyncMirror,
                    {{"swap/inner", "a folder in the backup"}},
                    {{"swap", "now a file"}},
                    {"swap/inner"},
                    {"Added swap", "Deleted swap/inner", "DeletedFolder swap"}},
        VersionCase{"CopyModeReplace",
                    SyncCopy,
                    {{"a.txt", "old a"}},
                    {{"a.txt", "new a"}, {"new/b.txt", "new b"}},
                    {"a.txt"},
                    {"Added new/b.txt", "AddedFolder new", "Replaced a.txt"}}),
    CaseName());

TEST_F(SyncFoldersVersionsTest, ACopyThatFailsMovesNothingAsideAndTheNextOneDoes) {
    Put("a.txt", "old a");
    PutSource("a.txt", "new a");
    const TreeState before = StateOf(Target);
    ASSERT_FALSE(Versions.Begin(Target, RunTime, 7));
    SyncOptions options;
    options.Versions = &Versions;
    platform::InjectFault(platform::FaultPoint::Write, std::errc::io_error);

    const bool result = SyncFolders(Source, Target, SyncMirror, options);

    platform::ClearFaults();
    ASSERT_FALSE(Versions.Finish());
    EXPECT_FALSE(result);
    EXPECT_EQ(StateOf(Target), before);
    EXPECT_EQ(EventsOf(Target, Versions.Stamp()), std::vector<std::string>{});
    EXPECT_FALSE(stdfs::exists(RunFolder(Target, Versions.Stamp())));

    RunVersions next;
    ASSERT_FALSE(next.Begin(Target, {RunTime.Seconds + 60, 0}, 7));
    options.Versions = &next;
    EXPECT_TRUE(SyncFolders(Source, Target, SyncMirror, options)) << SyncProgress.RunLog.Get();
    ASSERT_FALSE(next.Finish());
    EXPECT_EQ(ReadFile(VersionPath(Target, next.Stamp(), "a.txt")), "old a");
    EXPECT_EQ(ReadFile(Below(Target, "a.txt")), "new a");
}

// A mirror run names each deletion in its log, one line each, in the words of varnholt-cli's
// steps: a file as "delete PATH", a folder as "delete folder PATH (N entries)" with the entries
// that went with it. With a store or without, the same lines; a dry run before it deletes
// nothing and names nothing.
class SyncFoldersDeletionLog : public SyncFoldersVersionsTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(SyncFoldersDeletionLog, TheRunLogNamesEveryDeletedFileAndFolder) {
    for (const char* same : {"keep.txt", "sub/keep.txt"}) {
        Put(same, "same");
        PutSource(same, "same");
        SetModifiedExactly(Below(Target, same), 1'760'000'000, 0);
        SetModifiedExactly(Below(Source, same), 1'760'000'000, 0);
    }
    for (const char* gone : {"gone.txt", "sub/gone.txt", "old/a.txt", "old/deeper/b.txt"})
        Put(gone, gone);
    stdfs::create_directories(Below(Target, "sub/empty"));
    const TreeState before = StateOf(Target);

    SyncOptions dry;
    dry.DryRun = true;
    EXPECT_TRUE(SyncFolders(Source, Target, SyncMirror, dry));
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    EXPECT_EQ(StateOf(Target), before);

    ASSERT_TRUE(Sync(SyncMirror, GetParam())) << SyncProgress.RunLog.Get();
    const std::vector<std::string> lines{"delete folder old (3 entries)",
                                         "delete folder " + Below("sub", "empty") + " (0 entries)",
                                         "delete " + Below("sub", "gone.txt"), "delete gone.txt"};
    std::string named;
    for (const std::string& line : lines)
        named += line + "\r\n";
    EXPECT_EQ(SyncProgress.RunLog.Get(), named);
    EXPECT_EQ(StateOf(Target), StateOf(Source));
}

INSTANTIATE_TEST_SUITE_P(Store, SyncFoldersDeletionLog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithVersions" : "WithoutVersions");
                         });

// The reserved folder of a target, with what a store and a marker hold, as a run finds it.
class SyncFoldersReservedTest : public SyncFoldersVersionsTest {
protected:
    void SetUp() override {
        SyncFoldersVersionsTest::SetUp();
        Put(".varnholt/marker", "job 7");
        Put(".varnholt/versions/2026-01-01T00-00-00.000Z.manifest", "an earlier run");
        Put(".varnholt/versions/2026-01-01T00-00-00.000Z/old.txt", "an earlier version");
        Put("a.txt", "old a");
        PutSource("a.txt", "new a");
        Reserved = ReservedState();
    }

    // Every entry of the reserved folder, with its content and time.
    TreeState ReservedState() const {
        TreeState state;
        const std::string root = StoreFolder(Target);
        for (const std::string& name : TreeOf(root))
            state[name] = name.ends_with('/') ? "folder"
                                              : ReadFile(Below(root, name)) + " " +
                                                    std::to_string(ModifiedNs(Below(root, name)));
        return state;
    }

    TreeState Reserved;
};

struct ReservedCase {
    std::string Name;
    bool Versions = false;
    bool DryRun = false;
};

void PrintTo(const ReservedCase& c, std::ostream* os) {
    *os << c.Name;
}

class SyncFoldersReservedCases : public SyncFoldersReservedTest,
                                 public ::testing::WithParamInterface<ReservedCase> {};

TEST_P(SyncFoldersReservedCases, AMirrorRunLeavesTheTargetsReservedFolderAlone) {
    SyncOptions options;
    options.DryRun = GetParam().DryRun;
    if (GetParam().Versions) {
        ASSERT_FALSE(Versions.Begin(Target, RunTime, 7));
        options.Versions = &Versions;
    }
    ASSERT_TRUE(SyncFolders(Source, Target, SyncMirror, options)) << SyncProgress.RunLog.Get();
    if (GetParam().Versions) {
        ASSERT_FALSE(Versions.Finish());
    }

    TreeState after = ReservedState();
    if (GetParam().Versions) {
        // What the run itself added: its manifest, and its folder where it moved a file.
        const std::string runs = "versions/" + Versions.Stamp();
        for (auto entry = after.begin(); entry != after.end();)
            entry = entry->first.starts_with(runs) ? after.erase(entry) : std::next(entry);
    }
    EXPECT_EQ(after, Reserved);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    EXPECT_EQ(ReadFile(Below(Target, "a.txt")), GetParam().DryRun ? "old a" : "new a");
}

INSTANTIATE_TEST_SUITE_P(Runs, SyncFoldersReservedCases,
                         ::testing::Values(ReservedCase{"Plain", false, false},
                                           ReservedCase{"DryRun", false, true},
                                           ReservedCase{"WithVersions", true, false},
                                           ReservedCase{"DryRunWithVersions", true, true}),
                         CaseName());

TEST_F(SyncFoldersReservedTest, ASourceEntryOfTheReservedNameAtTheTopIsPassedOverWithItsLine) {
    PutSource(".varnholt/marker", "the source's own");
    PutSource(".varnholt/more.txt", "the source's own");
    PutSource("deeper/.varnholt/file.txt", "below the top: an ordinary name");

    ASSERT_TRUE(SyncFolders(Source, Target, SyncMirror));

    EXPECT_EQ(SyncProgress.RunLog.Get(), ReservedNameLine(Below(Source, ".varnholt")) + "\r\n");
    EXPECT_EQ(ReservedState(), Reserved);
    EXPECT_EQ(ReadFile(Below(Target, "deeper/.varnholt/file.txt")),
              "below the top: an ordinary name");
    EXPECT_EQ(ReadFile(Below(Target, "a.txt")), "new a");
}

} // namespace
} // namespace varnholt
