// SPDX-License-Identifier: GPL-3.0-or-later
// What a run leaves out, on real trees: folders left out are never entered, what the backup
// holds of them stays unless asked otherwise, and .varnholtignore files add their patterns.

#include "sync/exclude_rules.h"
#include "sync/sync_folders.h"
#include "sync_test_support.h"

#include <set>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

// Runs SyncFolders from "src" to "tgt" below the test's temporary folder, with exclude rules and
// an optional observer of what is left out.
class ExcludeWalkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Src = Temp / "src";
        Tgt = Temp / "tgt";
    }

    // Wraps the patterns in a list named "rules" with the flag that lets mirror mode delete what
    // the backup holds of excluded entries.
    static ExcludeRules Rules(const char* patterns, bool deleteExcluded = false) {
        return {PatternList(patterns, "rules"), deleteExcluded};
    }

    // Runs the walk under the rules; the source entries it names as left out go to `told`.
    bool Run(const ExcludeRules& rules, std::uint8_t flags,
             std::vector<std::string>* told = nullptr) {
        SyncOptions options;
        // Only a pointer is kept, so rules must outlive the SyncFolders call.
        options.Excludes = &rules;
        if (told != nullptr)
            options.ExcludedObserver = [this, told](const PathString& path) {
                // The observer gets full source paths; dropping Src and its separator turns Src +
                // "/cache" into "cache".
                told->push_back(path.substr(Src.size() + 1));
            };
        return SyncFolders(Src, Tgt, flags, options);
    }

    std::string Src;
    std::string Tgt;
};

// Every entry here that could fail the run lies in or is an excluded entry: a folder of mode 0, a
// FIFO, a dangling link and an unreadable file.
TEST_F(ExcludeWalkTest, FoldersLeftOutAreNeverEnteredSoWhatIsInThemCannotFailTheRun) {
    for (const char* file : {"keep.txt", "cache/data", "web/node_modules/lib/x.js"})
        WriteFile(Below(Src, file), "content");
    std::filesystem::create_directories(Below(Src, "cache/refused"));
    MakeFifo(Below(Src, "cache/pipe"));
    MakeLink("/nowhere/at/all", Below(Src, "web/node_modules/dangling"));
    WriteFile(Below(Src, "locked.cache"), "held open by another program");
    ChangeMode(Below(Src, "locked.cache"), 0);
    ChangeMode(Below(Src, "cache/refused"), 0);
    ChangeMode(Below(Src, "web/node_modules"), 0);
    const ExcludeRules rules = Rules("/cache/\nnode_modules/\n*.cache\n");

    std::vector<std::string> told;
    const std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        const std::string whole = WholeOutcome(Run(rules, SyncMirror, &told));
        return whole + "|" + std::to_string(told.size());
    });
    ChangeMode(Below(Src, "cache/refused"), 0755);
    ChangeMode(Below(Src, "web/node_modules"), 0755);

    // told holds exactly 3 names: cache, web/node_modules and locked.cache. The contents of the
    // two folders are never entered, so they are never named.
    EXPECT_EQ(outcome, "true||3");
    // web itself is not excluded, so its folder is made, but nothing of node_modules appears below
    // it.
    EXPECT_EQ(TreeOf(Tgt), (std::set<std::string>{"keep.txt", "web/"}));
}

TEST_F(ExcludeWalkTest, WhatTheBackupHoldsOfEntriesLeftOutStaysUnlessAskedToGo) {
    const struct {
        const char* Name;
        std::uint8_t Flags;
        bool DeleteExcluded;
        std::set<std::string> Kept;
    } cases[] = {
        {"mirror keeps them", SyncMirror, false, {"a.tmp", "logs/", "logs/old.log", "sub/b.tmp"}},
        {"mirror deletes them when asked", SyncMirror, true, {}},
        {"copy mode deletes nothing",
         SyncCopy,
         true,
         {"a.tmp", "logs/", "logs/old.log", "sub/b.tmp", "gone.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Src);
        std::filesystem::remove_all(Tgt);
        for (const char* file : {"a.tmp", "logs/old.log", "sub/b.tmp", "sub/c.txt", "d.txt"})
            WriteFile(Below(Src, file), "old");
        // The rules-free mirror run first fills the backup with the entries the second run will
        // exclude.
        ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
        // gone.txt exists only in the backup, and sub/c.txt changes, so the second run has one
        // entry to delete in mirror mode and one to copy.
        WriteFile(Below(Tgt, "gone.txt"), "gone from the source");
        WriteFile(Below(Src, "sub/c.txt"), "changed");

        EXPECT_TRUE(Run(Rules("*.tmp\nlogs/", c.DeleteExcluded), c.Flags)) << LogBesideDeletions();

        // Files that no rule excludes are always there. For example, in copy mode gone.txt stays
        // because nothing is deleted, while mirror with DeleteExcluded removes a.tmp, logs/,
        // sub/b.tmp and gone.txt.
        std::set<std::string> expected = c.Kept;
        expected.insert({"d.txt", "sub/", "sub/c.txt"});
        EXPECT_EQ(TreeOf(Tgt), expected);
        EXPECT_EQ(ReadFile(Below(Tgt, "sub/c.txt")), "changed");
    }
}

TEST_F(ExcludeWalkTest, IgnoreFilesAddPatternsForTheirFolderAndBelow) {
    for (const char* file : {"top.log", "a/only-here.txt", "a/deep/only-here.txt", "a/x.log",
                             "a/deep/x.log", "a/deep/y.bak", "b/y.bak", "b/x.log"})
        WriteFile(Below(Src, file), "content");
    // Tied to its own folder; a deeper file takes back what the run's rules leave out.
    WriteFile(Below(Src, "a/.varnholtignore"), "/only-here.txt\n*.bak\n");
    // This "!x.log" takes back a/deep/x.log from the run's "*.log", while a/x.log stays out. The
    // anchored "/only-here.txt" excludes only a/only-here.txt, and "*.bak" from a reaches
    // a/deep/y.bak but not b/y.bak.
    WriteFile(Below(Src, "a/deep/.varnholtignore"), "!x.log\n");

    for (bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun ? "new folders copied whole" : "folders walked pair by pair");
        std::filesystem::remove_all(Tgt);
        // With the target folders present, the walk compares folder pairs instead of copying new
        // folders whole, and both ways must apply the ignore files alike.
        if (!firstRun) {
            std::filesystem::create_directories(Below(Tgt, "a/deep"));
            std::filesystem::create_directories(Below(Tgt, "b"));
        }
        EXPECT_TRUE(Run(Rules("*.log"), SyncMirror)) << LogBesideDeletions();
        EXPECT_EQ(TreeOf(Tgt), (std::set<std::string>{
                                   "a/", "a/.varnholtignore", "a/deep/", "a/deep/.varnholtignore",
                                   "a/deep/only-here.txt", "a/deep/x.log", "b/", "b/y.bak"}));
    }
}

TEST_F(ExcludeWalkTest, BadLinesOfAnIgnoreFileAreNamedAndTheRestHolds) {
    WriteFile(Below(Src, "a.tmp"), "content");
    WriteFile(Below(Src, "b.txt"), "content");
    WriteFile(Below(Src, ".varnholtignore"), "file[0-9\n*.tmp\n");

    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));

    // The bad line is named by the ignore file's full path and a line number counted from 1. Its
    // second line, "*.tmp", still keeps a.tmp out.
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              Below(Src, ".varnholtignore") +
                  " line 1: \"file[0-9\" is not used: its [ has no ]\r\n");
    EXPECT_EQ(TreeOf(Tgt), (std::set<std::string>{".varnholtignore", "b.txt"}));
}

} // namespace
} // namespace varnholt::test
