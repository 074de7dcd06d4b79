// SPDX-License-Identifier: GPL-3.0-or-later
// The question before a mirror that would delete much: when it is asked, what it says, and that
// only a yes lets the run go on. The terminal is played by the streams: answers come from a
// string, and the streams say that someone sits at them.

#include "cli/cli.h"
#include "cli/deletion_check.h"
#include "cli_test_support.h"
#include "support/temp_folder.h"
#include "support/tree_listing.h"

#include <gtest/gtest.h>

#include <sstream>

namespace varnholt::test {
namespace {

// The rows pin the bounds. 5 of 10 is exactly half and does not ask, while 6 of 10 does. 1000 of a
// million stays quiet and 1001 asks. 1 of 1 asks, but 0 of 0 does not.
TEST(DeletionCheckTest, AsksWhenAMirrorWouldDeleteMoreThanAThousandOrMoreThanHalf) {
    struct Row {
        std::int64_t Deletions;
        std::int64_t TargetEntries;
        bool Asks;
    };
    const Row rows[] = {
        {0, 0, false},         {0, 10, false},     {5, 10, false}, // half is not more
        {6, 10, true},         {1, 1, true},       {1, 3, false},     {1000, 1000000, false},
        {1001, 1000000, true}, {400, 1000, false}, {501, 1000, true}, {1001, 1001, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cli::AsksBeforeMirror(row.Deletions, row.TargetEntries), row.Asks)
            << row.Deletions << " of " << row.TargetEntries;
}

// "y" or "yes" in any case passes, with blanks and a CR around it. Anything longer or different,
// the empty answer included, is a no.
TEST(DeletionCheckTest, OnlyYesGoesOn) {
    for (const char* yes : {"y", "Y", "yes", "YES", " yes \r"})
        EXPECT_TRUE(cli::SaysYes(yes)) << yes;
    for (const char* no : {"", "n", "no", "yep", "ja", "y es please"})
        EXPECT_FALSE(cli::SaysYes(no)) << no;
}

TEST(DeletionCheckTest, QuestionShowsTheCounts) {
    ActionTally tally;
    tally.DeletedFiles = 1200;
    tally.DeletedFolders = 30;
    // 1230 is the 1200 files plus the 30 folders, counted against the 1500 entries given.
    EXPECT_EQ(cli::DeletionQuestion(tally, 1500),
              "This mirror would delete 1200 files and 30 folders (1230 of the target's 1500 "
              "entries). Go on? [y/N] ");
}

// AtTerminal and Answer feed the streams. Asked checks whether the output starts with the
// question. TargetAfter is the set of names left in the target.
struct PromptCase {
    std::string Name;
    std::vector<std::string> Source;
    std::vector<std::string> Options;
    bool AtTerminal;
    std::string Answer;
    bool Asked;
    int Status;
    std::set<std::string> TargetAfter;
};

class DeletionPromptTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProgress(); }
    TempFolder Temp;
};

TEST_F(DeletionPromptTest, MirrorAtATerminalAsksBeforeDeletingMuchAndGoesOnOnlyAfterYes) {
    // The target starts with four files. A source with only "a" makes a mirror delete three of
    // them, which is more than half, so it asks. The FewDeletions case deletes one of four and
    // does not ask.
    const std::set<std::string> untouched{"a", "b", "c", "d"};
    const std::set<std::string> mirrored{"a"};
    // Only the question is printed before the answer is read, so it must be exactly what starts
    // the output.
    const std::string question = "This mirror would delete 3 files and 0 folders (3 of the "
                                 "target's 4 entries). Go on? [y/N] ";
    const PromptCase cases[] = {
        {"AnswerNo", {"a"}, {}, true, "n\n", true, cli::ExitFailed, untouched},
        {"NoAnswer", {"a"}, {}, true, "", true, cli::ExitFailed, untouched},
        {"AnswerYes", {"a"}, {}, true, "yes\n", true, cli::ExitOk, mirrored},
        {"YesSwitch", {"a"}, {"--yes"}, true, "", false, cli::ExitOk, mirrored},
        {"NotATerminal", {"a"}, {}, false, "", false, cli::ExitOk, mirrored},
        {"CopyDeletesNothing", {"a"}, {"--mode=copy"}, true, "", false, cli::ExitOk, untouched},
        {"FewDeletions", {"a", "b", "c"}, {}, true, "", false, cli::ExitOk, {"a", "b", "c"}},
        {"DryRunNeverAsks", {"a"}, {"--dry-run"}, true, "", false, cli::ExitOk, untouched},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folders, so no case sees another's target.
        const std::string source = Temp / (c.Name + "/src");
        const std::string target = Temp / (c.Name + "/tgt");
        stdfs::create_directories(source);
        for (const std::string& name : c.Source)
            WriteFile(source + "/" + name, name);
        for (const std::string& name : untouched)
            WriteFile(target + "/" + name, name);
        const TreeListing before = ListTree(target);

        std::vector<std::string> args{"sync"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(source);
        args.push_back(target);
        std::istringstream in(c.Answer);
        std::ostringstream out;
        std::ostringstream err;
        // The two new stream fields are the answer source and whether someone sits at the
        // terminal.
        int status = cli::RunCli(args, cli::Streams{out, err, false, &in, c.AtTerminal});

        EXPECT_EQ(status, c.Status) << err.str();
        EXPECT_EQ(out.str().starts_with(question), c.Asked) << out.str();
        EXPECT_EQ(TreeOf(target), c.TargetAfter);
        // A refused run must say that nothing was changed, and the full listing must match the one
        // taken before.
        if (c.Status != cli::ExitOk) {
            EXPECT_NE(err.str().find("nothing was changed"), std::string::npos) << err.str();
            EXPECT_EQ(ListingChanges(before, ListTree(target)), "");
        }
    }
}

// The empty source is refused before any question. Even with --yes and a "y" ready, nothing is
// printed to out and the kept file survives.
TEST_F(DeletionPromptTest, EmptySourceIsRefusedBeforeAnyQuestionEvenWithYes) {
    stdfs::create_directories(Temp / "src");
    WriteFile(Temp / "tgt/kept", "kept");
    for (bool yes : {false, true}) {
        std::vector<std::string> args{"sync", Temp / "src", Temp / "tgt"};
        if (yes)
            args.push_back("--yes");
        std::istringstream in("y\n");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::RunCli(args, cli::Streams{out, err, false, &in, true}), cli::ExitFailed);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("source folder is empty"), std::string::npos) << err.str();
        EXPECT_EQ(ReadFile(Temp / "tgt/kept"), "kept");
    }
}

} // namespace
} // namespace varnholt::test
