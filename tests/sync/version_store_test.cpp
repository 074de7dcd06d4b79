// SPDX-License-Identifier: GPL-3.0-or-later
// The version store, driven by hand as a run would drive it (no walk): a backup is changed by
// two runs that move old files aside before they replace or delete them, and a restore to a
// time before, between and after the runs gives back the tree as it was then, file by file in
// content, size and time.

#include "sync/restore.h"
#include "sync/sync_test_support.h"
#include "sync/version_listing.h"
#include "sync/version_store.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>

namespace varnholt {
namespace {

using namespace varnholt::test;

// The "/" appended to under keeps "sub" from matching a sibling such as "subway"; a folder, keyed
// as "sub/", is kept through starts_with.
TreeState StateUnder(const TreeState& state, const std::string& under) {
    TreeState part;
    for (const auto& [name, facts] : state)
        if (name == under || name.starts_with(under + "/"))
            part[name] = facts;
    return part;
}

// The second run begins an hour after the first.
constexpr UtcTime FirstRun{1'800'000'000, 0};
constexpr UtcTime SecondRun{1'800'003'600, 0};

UtcTime Plus(UtcTime time, std::int64_t seconds) {
    time.Seconds += seconds;
    return time;
}

class VersionStoreTest : public VersionStoreFixture {
protected:
    // The old file is moved aside before the new content is written; writing first would lose the
    // version the store should keep.
    void Replace(RunVersions& run, const std::string& path, const std::string& content) {
        ASSERT_FALSE(run.MoveAside(Native(path), VersionEvent::Replaced));
        Put(path, content);
    }
    // The added file's size and time are recorded before Put creates it; the time is built from
    // Written.
    void Add(RunVersions& run, const std::string& path, const std::string& content) {
        ASSERT_FALSE(run.RecordAdded(Native(path), static_cast<std::int64_t>(content.size()),
                                     {1'700'000'000 + (Written + 1) * 1000, 123'456'700}));
        Put(path, content);
    }
    // Only the move: the file leaves the backup and nothing takes its place.
    void Delete(RunVersions& run, const std::string& path) {
        ASSERT_FALSE(run.MoveAside(Native(path), VersionEvent::Deleted));
    }

    // The backup as it is at first, after the first run and after the second.
    void RunTwice() {
        Put("a.txt", "alpha");
        Put("b.txt", "bravo");
        Put("sub/c.txt", "charlie");
        Put("sub/deep/d.txt", "delta");
        Put("old/e.txt", "echo");
        Put("old/f/g.txt", "golf");
        // An empty folder checks that a restore recreates folders that hold no files.
        stdfs::create_directories(Below(Target, "empty"));
        States[0] = StateOf(Target);

        RunVersions first;
        ASSERT_FALSE(first.Begin(Target, FirstRun, 7));
        Replace(first, "a.txt", "alpha, second");
        Delete(first, "b.txt");
        TreeCount moved;
        // Moving old takes e.txt and f/g.txt with it, two files in two folders.
        ASSERT_FALSE(first.MoveFolderAside(Native("old"), moved));
        EXPECT_EQ(moved.Files, 2);
        EXPECT_EQ(moved.Folders, 2); // old/f and old itself
        ASSERT_FALSE(first.RecordAddedFolder(Native("new")));
        Add(first, "new/n.txt", "november");
        Add(first, "n1.txt", "one");
        ASSERT_FALSE(first.Finish());
        States[1] = StateOf(Target);

        RunVersions second;
        ASSERT_FALSE(second.Begin(Target, SecondRun, 7));
        Replace(second, "a.txt", "alpha, third time");
        Replace(second, "sub/c.txt", "charlie, again");
        Delete(second, "n1.txt");
        // b.txt, deleted by the first run, comes back as an addition in the second.
        Add(second, "b.txt", "bravo, back");
        Delete(second, "sub/deep/d.txt");
        ASSERT_FALSE(second.Finish());
        States[2] = StateOf(Target);
    }

    // Index 0 is the backup before any run, 1 after the first run and 2 after the second.
    std::array<TreeState, 3> States;
};

struct RestoreCase {
    std::string Name;
    UtcTime Time;
    std::string Under; // '/' between levels
    // Index into States for the tree the restore should give back.
    int State;         // which of the three states comes back
};

// A failing case is named by its name, not by its bytes.
void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.Name;
}

class RestoreStateTest : public VersionStoreTest,
                         public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreStateTest, GivesBackTheTreeAsItWasAtTheTime) {
    const RestoreCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunTwice());
    // The three states must differ, or a restore giving back the wrong one could still pass.
    ASSERT_NE(States[0], States[1]);
    ASSERT_NE(States[1], States[2]);
    const std::string destination = Temp / "restored";

    RestoreOptions options;
    options.Under = Native(c.Under);
    RestoreOutcome outcome = RestoreState(Target, c.Time, destination, options);

    // gtest streams the message only on failure, so front() is called only when Failures has an
    // entry.
    EXPECT_TRUE(outcome.Failures.empty()) << outcome.Failures.front();
    // An empty Under restores the whole tree; otherwise only the entries at or below it are
    // compared.
    TreeState expected = c.Under.empty() ? States[c.State] : StateUnder(States[c.State], c.Under);
    EXPECT_EQ(StateOf(destination), expected);
    EXPECT_EQ(StateOf(Target), States[2]) << "the backup itself stays as it is";
}

// A time equal to a run's start restores the state before that run, so a run's changes count as
// after its own time.
INSTANTIATE_TEST_SUITE_P(
    Times, RestoreStateTest,
    ::testing::Values(RestoreCase{"BeforeTheFirstRun", Plus(FirstRun, -1), "", 0},
                      RestoreCase{"AsTheFirstRunBegins", FirstRun, "", 0},
                      RestoreCase{"BetweenTheRuns", Plus(FirstRun, 1800), "", 1},
                      RestoreCase{"AsTheSecondRunBegins", SecondRun, "", 1},
                      RestoreCase{"AfterTheLastRun", Plus(SecondRun, 1), "", 2},
                      RestoreCase{"OnlyUnderAFolder", Plus(FirstRun, -1), "sub", 0},
                      RestoreCase{"OnlyADeletedFolder", Plus(FirstRun, -1), "old", 0},
                      RestoreCase{"OnlyOneFile", Plus(FirstRun, 1800), "a.txt", 1}),
    CaseName());

TEST_F(VersionStoreTest, DryRunListsWhatARestoreWritesAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(RunTwice());
    const std::string destination = Temp / "restored";

    RestoreOptions options;
    options.DryRun = true;
    RestoreOutcome outcome = RestoreState(Target, Plus(FirstRun, -1), destination, options);

    TreeState listed;
    for (const RestoreStep& step : outcome.Steps) {
        // Paths are keyed as StateOf keys them, with a trailing "/" for folders; file facts are
        // copied from States[0], so only the set of listed paths is really compared.
        std::string path = ToManifestPath(step.Path) + (step.IsFolder ? "/" : "");
        listed[path] = step.IsFolder ? "folder" : States[0][path];
    }
    EXPECT_EQ(listed, States[0]);
    EXPECT_FALSE(stdfs::exists(destination));
}

TEST_F(VersionStoreTest, RestoreNeverWritesIntoTheBackup) {
    ASSERT_NO_FATAL_FAILURE(RunTwice());
    // The destinations are the backup itself, a folder inside it and the fixture's temporary
    // folder; each must be refused with exactly one failure while the backup stays unchanged.
    for (const std::string& destination : {Target, Below(Target, "restored"), Temp.Path()}) {
        RestoreOutcome outcome = RestoreState(Target, Plus(FirstRun, -1), destination);
        EXPECT_EQ(outcome.Failures.size(), 1u) << destination;
        EXPECT_EQ(StateOf(Target), States[2]) << destination;
    }
}

TEST_F(VersionStoreTest, ListsTheRunsAndTheVersionsOfAPath) {
    ASSERT_NO_FATAL_FAILURE(RunTwice());

    std::vector<RunSummary> runs = ListRuns(Target);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Time, FirstRun);
    EXPECT_EQ(runs[0].Stamp, "2027-01-15T08-00-00.000Z");
    EXPECT_EQ(runs[0].JobId, 7);
    // First run: one replaced file (a.txt), three deleted (b.txt plus the two files under old),
    // two added (new/n.txt, n1.txt) and two deleted folders (old, old/f); the added folder new
    // falls under none of these four counts.
    EXPECT_EQ((std::array<std::int64_t, 4>{runs[0].Replaced, runs[0].Deleted, runs[0].Added,
                                           runs[0].DeletedFolders}),
              (std::array<std::int64_t, 4>{1, 3, 2, 2}));
    // Second run: a.txt and sub/c.txt replaced, n1.txt and sub/deep/d.txt deleted, b.txt added.
    EXPECT_EQ((std::array<std::int64_t, 4>{runs[1].Replaced, runs[1].Deleted, runs[1].Added,
                                           runs[1].DeletedFolders}),
              (std::array<std::int64_t, 4>{2, 2, 1, 0}));

    // Only the moved-aside contents are versions, oldest first; the current "alpha, third time"
    // stays in the backup and is not listed.
    std::vector<KeptVersion> versions = ListVersions(Target, Native("a.txt"));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(ReadFile(versions[0].File), "alpha");
    EXPECT_EQ(versions[0].Size, 5);
    EXPECT_EQ(versions[0].Modified.Seconds * 1'000'000'000 + versions[0].Modified.Nanoseconds,
              ModifiedNs(versions[0].File));
    EXPECT_EQ(ReadFile(versions[1].File), "alpha, second");
    EXPECT_EQ(versions[1].RunTime, SecondRun);
}

TEST_F(VersionStoreTest, RunsBegunInOneMillisecondGetStampsInTheirOrder) {
    std::array<RunVersions, 3> runs;
    for (RunVersions& run : runs)
        ASSERT_FALSE(run.Begin(Target, {FirstRun.Seconds, 999'600'000}, 1));
    EXPECT_EQ(runs[0].Stamp(), "2027-01-15T08-00-00.999Z");
    EXPECT_EQ(runs[1].Stamp(), "2027-01-15T08-00-01.000Z");
    EXPECT_EQ(runs[2].Stamp(), "2027-01-15T08-00-01.001Z");
    EXPECT_LT(runs[1].Time(), runs[2].Time());
}

TEST_F(VersionStoreTest, RunStampIsUtcSortableAndFitForAFileName) {
    // Hyphens replace colons so a stamp can be a file name; milliseconds are cut, not rounded
    // (.999999999 gives .999), and {-1, 500'000'000} is half a second before 1970.
    const std::vector<std::pair<UtcTime, std::string>> cases = {
        {{0, 0}, "1970-01-01T00-00-00.000Z"},
        {{951'825'599, 999'999'999}, "2000-02-29T11-59-59.999Z"},
        {{-1, 500'000'000}, "1969-12-31T23-59-59.500Z"},
    };
    for (const auto& [time, stamp] : cases)
        EXPECT_EQ(RunStamp(time), stamp);
}

TEST_F(VersionStoreTest, AMoveAsideOfSomethingNotThereFailsAndRecordsNothing) {
    Put("a.txt", "alpha");
    RunVersions run;
    ASSERT_FALSE(run.Begin(Target, FirstRun, 1));
    // Each move fails, the first because the file is missing and the second because Added is not a
    // kind MoveAside takes, yet Finish still writes a run whose manifest holds no events.
    EXPECT_TRUE(run.MoveAside(Native("missing.txt"), VersionEvent::Deleted));
    EXPECT_TRUE(run.MoveAside(Native("a.txt"), VersionEvent::Added));
    ASSERT_FALSE(run.Finish());
    EXPECT_EQ(ReadFile(Below(Target, "a.txt")), "alpha");
    EXPECT_TRUE(ReadRuns(Target).at(0).Events.empty());
}

} // namespace
} // namespace varnholt
