// SPDX-License-Identifier: GPL-3.0-or-later
// A backup run as a whole on real files: the hold on a mass change or a foreign target, the
// target's marker, the versions of a run and a restore from them, their prune and their room.

#include "sync/backup_run.h"
#include "sync/restore.h"
#include "sync/sync_folders.h"
#include "sync/target_marker.h"
#include "sync/version_listing.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

constexpr std::int64_t Hour = 3600;
constexpr std::int64_t Day = 24 * Hour;
// The first run's clock lies after every source time SetUp gives (at most 1,700,000,000 + 200 ×
// 1000), so each source file is older than any run.
constexpr std::int64_t FirstRunSeconds = 1'800'000'000;

// The source tree: 200 files in four folders, one of them of 60 files.
const std::vector<std::pair<std::string, int>> Folders = {
    {"docs", 50}, {"photos", 60}, {"music", 50}, {"misc/deep", 40}};

// Each byte is the low eight bits of one draw from the seeded generator, so the files come out the
// same on every run of the test.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

// A file of the tree written anew with other bytes, `extra` more of them.
void Rewrite(std::mt19937& random, const std::string& root, const std::string& relative,
             std::size_t extra = 0) {
    // The new bytes are the old size plus extra, so with extra 0 the size stays and only the
    // content changes.
    const std::string path = Below(root, relative);
    WriteFile(path, RandomBytes(random, ReadFile(path).size() + extra));
}

// Files only: names ending in '/' are folders, and what lies below the reserved folder is the
// backup's own store, not part of the tree.
std::vector<std::string> FilesOf(const std::string& root) {
    std::vector<std::string> files;
    for (const std::string& name : TreeOf(root))
        if (!name.ends_with('/') && !name.starts_with(std::string(ReservedFolderName) + "/"))
            files.push_back(name);
    return files;
}

class BackupRunTest : public EngineTest {
protected:
    // Writes the 200 files with 100 to 999 bytes each and times 1000 seconds apart from
    // 1,700,001,000, each with half a second of nanoseconds, so no two files share a time.
    void SetUp() override {
        EngineTest::SetUp();
        std::int64_t written = 0;
        for (const auto& [folder, count] : Folders)
            for (int i = 0; i < count; ++i) {
                const std::string path =
                    Below(Source, folder + "/file" + std::to_string(i) + ".txt");
                WriteFile(path, RandomBytes(Random, 100 + Random() % 900));
                SetModifiedExactly(path, 1'700'000'000 + ++written * 1000, 500'000'000);
            }
    }

    BackupRequest Request(std::int32_t jobId = 1) {
        BackupRequest request;
        request.Source = Source;
        request.Target = Target;
        request.Flags = SyncMirror;
        request.JobId = jobId;
        // The lambda reads Clock when the run asks, so a test moves time by changing Clock between
        // runs of one request.
        request.Now = [this] { return UtcTime{Clock, 0}; };
        return request;
    }

    BackupOutcome Run(const BackupRequest& request) {
        // The log is cleared first so that what a test finds in it comes from this run only.
        SyncProgress.RunLog.Clear();
        return RunBackup(request).Outcome;
    }

    // The first backup into an empty target; the tree as it was then.
    TreeState FirstBackup() {
        Clock = FirstRunSeconds;
        EXPECT_EQ(Run(Request()), BackupOutcome::Done) << SyncProgress.RunLog.Get();
        EXPECT_EQ(StateOf(Target), StateOf(Source));
        // The next run's time is an hour on, so its stamp differs from the first run's.
        Clock += Hour;
        return StateOf(Source);
    }

    const std::string Source = Temp / "source";
    const std::string Target = Temp / "target";
    std::mt19937 Random{20261214};
    std::int64_t Clock = FirstRunSeconds;
};

// Change alters the source after the first backup; Held says whether the next run must stop for
// approval.
struct ScenarioCase {
    std::string Name;
    std::function<void(std::mt19937& random, const std::string& source)> Change;
    bool Held = false;
};

void PrintTo(const ScenarioCase& c, std::ostream* out) {
    *out << c.Name;
}

class BackupScenarioTest : public BackupRunTest,
                           public ::testing::WithParamInterface<ScenarioCase> {};

// Rewriting, renaming or deleting the whole tree or half of it must be held; one folder's rename
// (60 files) and two changed files of 200 must go through.
const std::vector<ScenarioCase> Scenarios = {
    {"EveryFileRewritten",
     [](std::mt19937& random, const std::string& source) {
         for (const std::string& file : FilesOf(source))
             Rewrite(random, source, file);
     },
     true},
    {"EveryFileRenamedWithANewExtension",
     [](std::mt19937& random, const std::string& source) {
         for (const std::string& file : FilesOf(source)) {
             // Each file comes back under a new name with 16 more random bytes.
             Rewrite(random, source, file, 16);
             std::filesystem::rename(Below(source, file), Below(source, file + ".locked"));
         }
     },
     true},
    {"HalfTheTreeDeleted",
     [](std::mt19937&, const std::string& source) {
         std::filesystem::remove_all(Below(source, "docs"));
         std::filesystem::remove_all(Below(source, "music"));
     },
     true},
    {"OneFolderRenamed",
     [](std::mt19937&, const std::string& source) {
         std::filesystem::rename(Below(source, "photos"), Below(source, "pictures"));
     },
     false},
    {"OnePercentChanged",
     [](std::mt19937& random, const std::string& source) {
         Rewrite(random, source, "docs/file1.txt");
         Rewrite(random, source, "music/file2.txt");
     },
     false},
};

TEST_P(BackupScenarioTest, HoldsAMassChangeAndRestoresTheTreeAfterItsApprovedRun) {
    const ScenarioCase& c = GetParam();
    const TreeState original = FirstBackup();
    const std::set<std::string> backupTree = TreeOf(Target);
    c.Change(Random, Source);

    BackupRequest request = Request();
    ASSERT_EQ(Run(request), c.Held ? BackupOutcome::Held : BackupOutcome::Done)
        << SyncProgress.RunLog.Get();
    // A held run must leave the target exactly as it was, contents and names alike; only the
    // approved run, an hour later, may apply the change.
    if (c.Held) {
        EXPECT_EQ(StateOf(Target), original);
        EXPECT_EQ(TreeOf(Target), backupTree);
        request.Approved = true;
        Clock += Hour;
        ASSERT_EQ(Run(request), BackupOutcome::Done) << SyncProgress.RunLog.Get();
    }
    EXPECT_EQ(StateOf(Target), StateOf(Source));

    const std::string restored = Temp / "restored";
    // FirstRunSeconds + 1 lies after the first run and before the second (an hour or more later),
    // so the restore asks for the tree as the first run left it, whatever the scenario did since.
    RestoreOutcome outcome = RestoreState(Target, UtcTime{FirstRunSeconds + 1, 0}, restored);
    EXPECT_TRUE(outcome.Failures.empty());
    EXPECT_EQ(StateOf(restored), original);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BackupScenarioTest, ::testing::ValuesIn(Scenarios), CaseName());

// Deleting docs (50 files) and renaming photos (60 files) must count 50 deleted and 60 renamed of
// the 200 backup files, with docs and photos named first.
TEST_F(BackupRunTest, HeldRunSaysWhyAndHowToLetItGoNotCountingMovedFiles) {
    FirstBackup();
    std::filesystem::remove_all(Below(Source, "docs"));
    std::filesystem::rename(Below(Source, "photos"), Below(Source, "pictures"));
    SyncProgress.RunLog.Clear();
    BackupResult result = RunBackup(Request());
    ASSERT_EQ(result.Outcome, BackupOutcome::Held);
    EXPECT_EQ(result.Hold.Deleted, 50);
    EXPECT_EQ(result.Hold.Renamed, 60);
    EXPECT_EQ(result.Hold.BackupFiles, 200);
    EXPECT_EQ(result.Hold.FirstPaths, (std::vector<std::string>{"docs", "photos"}));
    const std::string log = SyncProgress.RunLog.Get();
    // The log must give the hold's reason, a path that would go, and the command that approves job
    // 1.
    for (const std::string& part :
         {std::string("run held"), result.Hold.Reason, std::string("would go: docs"),
          std::string("Run anyway"), std::string("varnholt-cli approve 1")})
        EXPECT_NE(log.find(part), std::string::npos) << part << " in " << log;
    const std::string text = HoldText(result.Hold);
    for (const std::string& part :
         {result.Hold.Reason, std::string("delete 50"), std::string("docs, photos")})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
}

TEST_F(BackupRunTest, EmptySourceIsHeldAndItsApprovedRunEmptiesTheBackup) {
    const TreeState original = FirstBackup();
    std::filesystem::remove_all(Source);
    std::filesystem::create_directory(Source);
    BackupRequest request = Request();
    // An emptied source is held, its log naming the empty source, and the target stays as the
    // first run left it.
    EXPECT_EQ(Run(request), BackupOutcome::Held);
    EXPECT_NE(SyncProgress.RunLog.Get().find("source folder is empty"), std::string::npos);
    EXPECT_EQ(StateOf(Target), original);
    request.Approved = true;
    EXPECT_EQ(Run(request), BackupOutcome::Done) << SyncProgress.RunLog.Get();
    // Once approved, the mirror leaves the target's state equal to an empty TreeState.
    EXPECT_EQ(StateOf(Target), TreeState());
}

// Job 2 from another source into job 1's target must be held with nothing written: the log's first
// line names both jobs and both sources, and the marker still names job 1.
TEST_F(BackupRunTest, SecondJobIntoOneTargetIsHeldNamingBoth) {
    FirstBackup();
    const std::set<std::string> backupTree = TreeOf(Target);
    const TreeState backup = StateOf(Target);
    const std::string other = Temp / "other";
    WriteFile(Below(other, "letter.txt"), "dear");
    BackupRequest request = Request(2);
    request.Source = other;
    ASSERT_EQ(Run(request), BackupOutcome::Held);
    const std::string log = SyncProgress.RunLog.Get();
    const std::string line = log.substr(0, log.find('\n'));
    for (const std::string& part : {std::string("job 1"), std::string("job 2"), Source, other})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    EXPECT_EQ(StateOf(Target), backup);
    EXPECT_EQ(TreeOf(Target), backupTree);
    EXPECT_EQ(ReadMarker(Target), MarkerOfThisMachine(1, Source));
}

// A target that SyncFolders already made equal to the source, with no marker, is taken over by job
// 4, and the marker then names job 4 and the source.
TEST_F(BackupRunTest, UpToDateBackupWithoutMarkerIsAdopted) {
    ASSERT_TRUE(SyncFolders(Source, Target, SyncMirror));
    EXPECT_EQ(Run(Request(4)), BackupOutcome::Done) << SyncProgress.RunLog.Get();
    EXPECT_EQ(ReadMarker(Target), MarkerOfThisMachine(4, Source));
}

// The target mirrors the source plus one file the source lacks, so the first run would delete it
// and must be held.
TEST_F(BackupRunTest, ForeignTargetWhoseFirstMirrorWouldDeleteIsHeld) {
    ASSERT_TRUE(SyncFolders(Source, Target, SyncMirror));
    WriteFile(Below(Target, "someone else's.txt"), "keep me");
    const TreeState foreign = StateOf(Target);
    EXPECT_EQ(Run(Request()), BackupOutcome::Held);
    EXPECT_EQ(StateOf(Target), foreign);
    // Held changes nothing at all: not even our own folder appears.
    EXPECT_FALSE(platform::EntryExists(StoreFolder(Target)));
}

// A target whose parent folder does not exist fails, and the run must not create that parent.
TEST_F(BackupRunTest, TargetOnADriveNotMountedFailsAndMakesNothingThere) {
    BackupRequest request = Request();
    request.Target = Temp / "unplugged/backup";
    EXPECT_EQ(Run(request), BackupOutcome::Failed);
    EXPECT_FALSE(platform::EntryExists(Temp / "unplugged"));
}

// A run that finds nothing to do must add no run to ListRuns.
TEST_F(BackupRunTest, NothingToDoEndsTheRunWithoutARecord) {
    FirstBackup();
    const std::size_t runs = ListRuns(Target).size();
    EXPECT_EQ(Run(Request()), BackupOutcome::Done);
    EXPECT_EQ(ListRuns(Target).size(), runs);
}

// The first run's record is 30 days old when deleting photos holds the next run; the held run must
// keep it, and only the approved run may prune it.
TEST_F(BackupRunTest, NothingIsPrunedWhileHeldAndTheKeepRuleAppliesAfter) {
    BackupRequest request = Request();
    request.Keep = {7, 0};
    Clock = FirstRunSeconds;
    ASSERT_EQ(Run(request), BackupOutcome::Done);
    const std::string first = ListRuns(Target).at(0).Stamp;
    Clock += 30 * Day;
    std::filesystem::remove_all(Below(Source, "photos"));
    ASSERT_EQ(Run(request), BackupOutcome::Held);
    ASSERT_EQ(ListRuns(Target).size(), 1u);
    request.Approved = true;
    ASSERT_EQ(Run(request), BackupOutcome::Done) << SyncProgress.RunLog.Get();
    for (const RunSummary& run : ListRuns(Target))
        EXPECT_NE(run.Stamp, first);
}

// With StorePercent 0 the run must fail with the store warning in its log, yet the target still
// mirrors the source.
TEST_F(BackupRunTest, StoreAboveItsShareOfTheFreeSpaceWarnsAndFailsButTheBackupStands) {
    BackupRequest request = Request();
    request.StorePercent = 0;
    EXPECT_EQ(Run(request), BackupOutcome::Failed);
    EXPECT_NE(SyncProgress.RunLog.Get().find("versions kept take"), std::string::npos)
        << SyncProgress.RunLog.Get();
    EXPECT_EQ(StateOf(Target), StateOf(Source));
}

// The bytes of the files in the store, counted file by file.
std::int64_t WalkedStoreBytes(const std::string& target) {
    // Walks only the versions folder below the reserved folder, adding the sizes of regular files;
    // the summary must agree with this count.
    std::int64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             Below(target, std::string(ReservedFolderName) + "/versions")))
        if (entry.is_regular_file())
            bytes += static_cast<std::int64_t>(entry.file_size());
    return bytes;
}

// The bytes the store-size summary holds, without the run it counts to.
std::int64_t SummaryBytes(const std::string& target) {
    // stoll reads the leading number and stops at the space, so a run stamp after it is left out.
    return std::stoll(ReadFile(Below(target, std::string(ReservedFolderName) + "/store-size")));
}

// Six daily runs, each rewriting five docs files a day's count larger and deleting one music file,
// so each run adds versions while the keep rule prunes older ones.
TEST_F(BackupRunTest, StoreSizeCarriedFromRunToRunIsTheStoresOwnThroughPrunesAndBadSummaries) {
    FirstBackup();
    BackupRequest request = Request();
    request.Keep = {2, 1};
    const std::string summary = Below(Target, std::string(ReservedFolderName) + "/store-size");
    for (int day = 1; day <= 6; ++day) {
        Clock += Day;
        for (int i = 0; i < 5; ++i)
            Rewrite(Random, Source, "docs/file" + std::to_string(i) + ".txt", day);
        std::filesystem::remove(Below(Source, "music/file" + std::to_string(day) + ".txt"));
        // On day 4 the summary is another run's, on day 5 a bare number with no stamp; after each
        // run the summary must still equal the walked bytes.
        if (day == 4) // a summary of another run, as a run killed before its own leaves it
            WriteFile(summary, "7 2000-01-01T00-00-00.000Z\n");
        if (day == 5)
            WriteFile(summary, "12");
        ASSERT_EQ(Run(request), BackupOutcome::Done) << SyncProgress.RunLog.Get();
        EXPECT_EQ(SummaryBytes(Target), WalkedStoreBytes(Target)) << "day " << day;
    }
    EXPECT_LT(ListVersions(Target, "docs/file0.txt").size(), 6u); // the prune took some
}

// Sources with a newline, a backslash, an equals sign and a carriage return must come back
// unchanged through MarkerText and ParseMarker, and text that is no marker gives nullopt.
TEST(TargetMarkerTest, ReadsBackWhatItWroteWhateverTheNames) {
    for (const std::string& source :
         {std::string("/home/anna"), std::string("/odd\nname\\ = x\r")}) {
        TargetMarker marker{12, "desk", "anna", source};
        EXPECT_EQ(ParseMarker(MarkerText(marker)), marker);
    }
    EXPECT_EQ(ParseMarker("not a marker"), std::nullopt);
}

} // namespace
} // namespace varnholt::test
