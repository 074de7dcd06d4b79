// SPDX-License-Identifier: GPL-3.0-or-later
// Retention over a store of runs at known ages, with the clock driven by the test: the days
// rule and the count rule together decide which versions stay, and which runs go.

#include "sync/retention.h"
#include "sync/sync_test_support.h"
#include "sync/version_listing.h"
#include "sync/version_store.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

namespace varnholt {
namespace {

using namespace varnholt::test;

constexpr UtcTime Now{1'800'000'000, 0};
constexpr std::int64_t Day = 86400;

// The runs of the store: their age in days, and whether they replace "p" and "q".
struct StoreRun {
    int Age;
    bool P;
    bool Q;
};
const std::vector<StoreRun> Runs = {
    {50, false, false}, // run 0: only adds a file
    {40, true, true},   // run 1
    {35, true, false},  // run 2
    {20, true, false},  // run 3
    {10, true, false},  // run 4
    {1, true, false},   // run 5
};

struct RetentionCase {
    std::string Name;
    int KeepDays;
    int KeepVersions;
    std::vector<int> RunsOfP; // the runs whose version of p stays, oldest first
    std::vector<int> RunsOfQ;
    std::vector<int> RunsLeft;
};

// A failing case is named by its name, not by its bytes.
void PrintTo(const RetentionCase& c, std::ostream* out) {
    *out << c.Name;
}

class PruneVersionsTest : public EngineTest, public ::testing::WithParamInterface<RetentionCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        int n = 0;
        for (const StoreRun& age : Runs) {
            RunVersions run;
            ASSERT_FALSE(run.Begin(Target, {Now.Seconds - age.Age * Day, 0}, 3));
            Stamps.push_back(run.Stamp());
            for (const std::string& name : {std::string("p"), std::string("q")}) {
                WriteFile(Below(Target, "in/" + name), Content(name, n));
                if ((name == "p" && age.P) || (name == "q" && age.Q)) {
                    ASSERT_FALSE(run.MoveAside(Native(name), VersionEvent::Replaced));
                }
            }
            ASSERT_FALSE(run.RecordAdded(Native("x" + std::to_string(n)), 1, {}));
            ASSERT_FALSE(run.Finish());
            ++n;
        }
        WriteFile(Below(Target, "in/p"), "p now");
    }

    static std::string Content(const std::string& name, int run) {
        return name + " before run " + std::to_string(run);
    }
    static PathString Native(const std::string& name) { return FromManifestPath("in/" + name); }

    std::vector<int> RunsOfVersions(const std::string& name) {
        std::vector<int> runs;
        for (const KeptVersion& version : ListVersions(Target, Native(name))) {
            EXPECT_EQ(ReadFile(version.File), Content(name, RunOf(version.Stamp)));
            runs.push_back(RunOf(version.Stamp));
        }
        return runs;
    }

    int RunOf(const std::string& stamp) {
        return static_cast<int>(std::find(Stamps.begin(), Stamps.end(), stamp) - Stamps.begin());
    }

    const std::string Target = Temp / "target";
    std::vector<std::string> Stamps;
};

TEST_P(PruneVersionsTest, KeepsTheYoungAndTheNewestOfEachPath) {
    const RetentionCase& c = GetParam();
    PruneOutcome outcome = PruneVersions(Target, Now, c.KeepDays, c.KeepVersions);

    EXPECT_FALSE(outcome.Error) << outcome.Error.message();
    EXPECT_EQ(RunsOfVersions("p"), c.RunsOfP);
    EXPECT_EQ(RunsOfVersions("q"), c.RunsOfQ);
    std::vector<int> left;
    for (const RunSummary& run : ListRuns(Target))
        left.push_back(RunOf(run.Stamp));
    EXPECT_EQ(left, c.RunsLeft);
    EXPECT_EQ(outcome.RemovedRuns, static_cast<std::int64_t>(Runs.size() - c.RunsLeft.size()));
    // A run gone leaves no folder behind; one that stays keeps only folders with a version.
    for (std::size_t run = 0; run < Runs.size(); ++run) {
        bool kept = std::find(left.begin(), left.end(), static_cast<int>(run)) != left.end();
        EXPECT_EQ(stdfs::exists(RunFolder(Target, Stamps[run])), kept && Runs[run].P) << run;
    }
    EXPECT_EQ(ReadFile(Below(Target, "in/p")), "p now") << "the backup itself stays";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PruneVersionsTest,
    ::testing::Values(
        RetentionCase{
            "Defaults", DefaultKeepDays, DefaultKeepVersions, {3, 4, 5}, {1}, {1, 3, 4, 5}},
        RetentionCase{"DaysKeepMoreThanTheCount", 30, 1, {3, 4, 5}, {1}, {1, 3, 4, 5}},
        RetentionCase{"CountKeepsMoreThanTheDays", 5, 3, {3, 4, 5}, {1}, {1, 3, 4, 5}},
        RetentionCase{"DaysAloneWithNoCount", 5, 0, {5}, {}, {5}},
        RetentionCase{"EveryRunYoung", 45, 0, {1, 2, 3, 4, 5}, {1}, {1, 2, 3, 4, 5}},
        RetentionCase{"ZeroDaysKeepsNothing", 0, 3, {}, {}, {}}),
    CaseName());

TEST(Retention, ZeroDaysMeansNoVersions) {
    EXPECT_FALSE(KeepsVersions(0));
    EXPECT_TRUE(KeepsVersions(DefaultKeepDays));
}

} // namespace
} // namespace varnholt
