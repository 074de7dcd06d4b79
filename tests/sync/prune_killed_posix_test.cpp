// SPDX-License-Identifier: GPL-3.0-or-later
// A prune killed with SIGKILL at any moment: what the keep rule keeps is all still there, a
// restore to a time the rule covers is exact, and the next prune ends where one prune that was
// never cut short would have ended.

#include "platform/file_system.h"
#include "support/killed_child.h"
#include "sync/restore.h"
#include "sync/retention.h"
#include "sync/version_listing.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr std::int64_t Day = 86400;
constexpr UtcTime Now{1'800'000'000, 0};
constexpr int KeepDays = 30;
constexpr int KeepCount = 3;
// One run every three days, the oldest 70 days ago: the first fourteen are past the days of
// the rule, the last ten are young.
constexpr int Runs = 24;
constexpr int FirstYoungRun = 14;
constexpr int Files = 40;
// These files change only in the first eight runs: their newest versions are kept by the count
// alone, and hold old runs in the store.
constexpr int FirstQuietFile = 30;

UtcTime TimeOfRun(int run) {
    return {Now.Seconds - (70 - 3 * run) * Day, 0};
}

// Each file in folders of its own, so that a version pruned takes folders with it.
std::string FileName(int file) {
    return "docs" + std::to_string(file % 4) + "/sub" + std::to_string(file) + "/in/depth/file" +
           std::to_string(file) + ".txt";
}

bool ChangedIn(int file, int run) {
    if (file >= FirstQuietFile)
        return run < 8 && (file + run) % 2 == 0;
    return (file + run) % 3 == 0;
}

// A file of the backup with a content and a time that tell which run wrote it.
void Write(const std::string& target, const std::string& path, int run) {
    WriteFile(Below(target, path), path + " as run " + std::to_string(run) + " left it");
    SetModifiedExactly(Below(target, path),
                       1'700'000'000 + run * 1000 + static_cast<int>(path.size()), 123'456'700);
}

// The store of a backup: every file there from the start; each run replaces some, adds a
// folder of its own and deletes the one of two runs before it.
class PrunedStore {
public:
    explicit PrunedStore(const std::string& target) : Target(target) {
        stdfs::remove_all(Target);
        for (int file = 0; file < Files; ++file)
            Write(Target, FileName(file), -1);
        for (int run = 0; run < Runs; ++run) {
            StateBefore.push_back(run < FirstYoungRun ? TreeState() : StateOf(Target));
            Run(run);
        }
    }

    void Run(int run) {
        RunVersions versions;
        ASSERT_FALSE(versions.Begin(Target, TimeOfRun(run), 7));
        for (int file = 0; file < Files; ++file) {
            if (ChangedIn(file, run)) {
                ASSERT_FALSE(versions.MoveAside(Native(FileName(file)), VersionEvent::Replaced));
                Write(Target, FileName(file), run);
            }
        }
        if (run >= 2) {
            TreeCount moved;
            ASSERT_FALSE(versions.MoveFolderAside(Native(AddedFolder(run - 2)), moved));
        }
        ASSERT_FALSE(versions.RecordAddedFolder(Native(AddedFolder(run))));
        for (const char* name : {"a.txt", "b.txt"}) {
            const std::string path = AddedFolder(run) + "/" + name;
            ASSERT_FALSE(versions.RecordAdded(Native(path), 0, {}));
            Write(Target, path, run);
        }
        ASSERT_FALSE(versions.Finish());
    }

    static std::string AddedFolder(int run) { return "new" + std::to_string(run); }

    // Every path a version may have been kept of.
    static std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        for (int file = 0; file < Files; ++file)
            paths.push_back(FileName(file));
        for (int run = 0; run < Runs; ++run)
            for (const char* name : {"a.txt", "b.txt"})
                paths.push_back(AddedFolder(run) + "/" + name);
        return paths;
    }

    std::string Target;
    std::vector<TreeState> StateBefore; // the backup before each young run
};

// The versions kept of each path: the run's stamp and the content.
using KeptVersions = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

KeptVersions VersionsOf(const std::string& target) {
    KeptVersions kept;
    for (const std::string& path : PrunedStore::Paths())
        for (const KeptVersion& version : ListVersions(target, Native(path)))
            kept[path].push_back({version.Stamp, ReadFile(version.File)});
    return kept;
}

// The store as it lies on the disk: each file by its content, each folder.
std::map<std::string, std::string> StoreOf(const std::string& target) {
    std::map<std::string, std::string> store;
    const std::string folder = StoreFolder(target);
    for (const std::string& name : TreeOf(folder))
        store[name] = name.ends_with('/') ? "folder" : ReadFile(Below(folder, name));
    return store;
}

// The entries of the store that differ from the expected ones.
std::vector<std::string> Differences(const std::map<std::string, std::string>& store,
                                     const std::map<std::string, std::string>& expected) {
    std::vector<std::string> differences;
    for (const auto& [name, content] : store)
        if (!expected.contains(name) || expected.at(name) != content)
            differences.push_back(name + " is there");
    for (const auto& [name, content] : expected)
        if (!store.contains(name) || store.at(name) != content)
            differences.push_back(name + " as expected is not there");
    return differences;
}

class PruneKilledTest : public VersionStoreFixture {
protected:
    void SetUp() override {
        VersionStoreFixture::SetUp();
        const std::string reference = Temp / "reference";
        Expected = std::make_unique<PrunedStore>(reference);
        const PruneOutcome outcome = PruneVersions(reference, Now, KeepDays, KeepCount);
        ASSERT_FALSE(outcome.Error) << outcome.Error.message();
        ASSERT_GT(outcome.PrunedVersions, 100);
        ASSERT_GT(outcome.RemovedRuns, 0);
        Kept = VersionsOf(reference);
        PrunedOnce = StoreOf(reference);
    }

    ChildRun PruneInChild(std::optional<std::chrono::nanoseconds> delay) {
        PrunedStore store(Target);
        return RunKilledAfter(
            [&] { return PruneVersions(Target, Now, KeepDays, KeepCount).Error ? 1 : 0; }, delay);
    }

    // Each version kept after one whole prune, still listed with its content.
    std::vector<std::string> Missing() {
        std::vector<std::string> missing;
        KeptVersions now = VersionsOf(Target);
        for (const auto& [path, versions] : Kept)
            for (const auto& version : versions)
                if (std::find(now[path].begin(), now[path].end(), version) == now[path].end())
                    missing.push_back(path + " of " + version.first);
        return missing;
    }

    std::unique_ptr<PrunedStore> Expected;
    KeptVersions Kept;
    std::map<std::string, std::string> PrunedOnce;
    int Restores = 0;
};

TEST_F(PruneKilledTest, KilledPruneKeepsWhatTheRuleKeepsAndTheNextPruneEndsTheSame) {
    // The child prunes several times faster while this process spins for the kill than the
    // unkilled runs that set the span, so the kills come early in the span.
    const int killed = KillAtRandomMoments(
        [&](std::optional<std::chrono::nanoseconds> delay) { return PruneInChild(delay); },
        [&](int trial) {
            SCOPED_TRACE("trial " + std::to_string(trial));
            EXPECT_EQ(Missing(), std::vector<std::string>{});
            for (int run : {FirstYoungRun, (FirstYoungRun + Runs) / 2, Runs - 1}) {
                const std::string destination = Temp / ("restored" + std::to_string(++Restores));
                RestoreOutcome outcome = RestoreState(Target, TimeOfRun(run), destination);
                EXPECT_TRUE(outcome.Failures.empty()) << "before run " << run;
                EXPECT_EQ(StateOf(destination), Expected->StateBefore[run]) << "before run " << run;
                stdfs::remove_all(destination);
            }
            const PruneOutcome again = PruneVersions(Target, Now, KeepDays, KeepCount);
            EXPECT_FALSE(again.Error) << again.Error.message();
            EXPECT_EQ(Differences(StoreOf(Target), PrunedOnce), std::vector<std::string>{});
        },
        20, 0.25);
    EXPECT_GT(killed, 0) << "no kill came while the prune went on";
}

} // namespace
} // namespace varnholt
