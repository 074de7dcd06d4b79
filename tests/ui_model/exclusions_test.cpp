// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop program does with a job's patterns, over real folders: the defaults the add
// dialog writes, the first run's question that leaves out what they do, the exclusions dialog's
// edit and save, the lines it names as bad, and its count of what the patterns leave out.

#include "jobstore/job_excludes.h"
#include "support/app_data_folder.h"
#include "support/temp_folder.h"
#include "ui_model/add_job_dialog.h"
#include "ui_model/exclusion_defaults.h"
#include "ui_model/exclusions_dialog.h"
#include "ui_model/left_out_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace varnholt::test {
namespace {

using namespace ui_model;

class ExclusionsTest : public ::testing::Test {
protected:
    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};

    // The job file's path comes from a fresh job store, so it lies under the app data folder set
    // for this test.
    std::string JobFile() const { return TDmConfig().GetCSVPath(); }

    // Adds the job from src to dst with these groups ticked; every question answered Yes, the
    // questions asked kept in Asked.
    NewJobCheck Add(std::vector<bool> ticked, bool mirror = true) {
        TDmConfig config;
        NewJobInput input{Temp / "src", Temp / "dst", "7", "30", mirror};
        // The flags follow the order of ExclusionDefaults. A shorter list leaves the remaining
        // groups unticked, as the "none ticked" and three-flag cases expect.
        input.Exclusions = std::move(ticked);
        return AddNewJob(config, input, [this](std::string_view question) {
            Asked.emplace_back(question);
            return true;
        });
    }
    // Questions accumulate across calls to Add until a test clears them.
    std::vector<std::string> Asked;
};

TEST_F(ExclusionsTest, TheTickedDefaultsAreWrittenToTheNewJobsPatternFile) {
    const std::vector<ExclusionDefault>& defaults = ExclusionDefaults();
    ASSERT_EQ(defaults.size(), 4u);
    EXPECT_EQ(defaults[0].Name, "Caches");
    EXPECT_EQ(defaults[3].Name, "The system's thumbnails");
    const struct {
        const char* Name;
        std::vector<bool> Ticked;
        std::vector<std::string> Patterns;
    } cases[] = {
        {"none ticked", {}, {}},
        {"none of four", {false, false, false, false}, {}},
        {"temporary files", {false, false, true}, {"*.tmp", "*.temp", "~$*", "*.swp"}},
        {"caches and thumbnails",
         {true, false, false, true},
         {".cache/", "Cache/", "__pycache__/", ".thumbnails/", ".cache/thumbnails/", "Thumbs.db",
          ".DS_Store"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Temp / "");
        std::filesystem::create_directories(Temp / "src");
        const NewJobCheck check = Add(c.Ticked);
        ASSERT_TRUE(check.Added) << check.Error;
        // The wiped folder means the added job is always number 1. With no patterns ticked, no
        // pattern file is written at all.
        EXPECT_EQ(ListedPatterns(JobFile(), 1), c.Patterns);
        EXPECT_EQ(std::filesystem::exists(JobExcludesPath(JobFile(), 1)), !c.Patterns.empty());
        EXPECT_FALSE(ReadJobExcludes(JobFile(), 1).DeleteExcluded);
    }
    // Every default pattern must pass PatternFault, where an empty text means no fault.
    for (const ExclusionDefault& group : defaults)
        for (std::string_view pattern : group.Patterns)
            EXPECT_EQ(PatternFault(pattern), "") << pattern;
}

// The backup keeps what the patterns leave out: the first mirror run deletes none of it.
TEST_F(ExclusionsTest, TheFirstRunsQuestionLeavesOutWhatTheTickedPatternsDo) {
    const struct {
        const char* Name;
        std::vector<bool> Ticked;
        bool Asked;
    } cases[] = {
        {"nothing ticked", {}, true},
        {"temporary files ticked", {false, false, true}, false},
    };
    // dst/old.tmp is not in the source. Without patterns, the first mirror run would delete it and
    // asks first. With "*.tmp" ticked, it is left out, so nothing is asked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(Temp / "");
        WriteFile(Temp / "src/a.txt", "a");
        WriteFile(Temp / "dst/old.tmp", "kept");
        Asked.clear();
        ASSERT_TRUE(Add(c.Ticked).Added);
        ASSERT_EQ(Asked.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_NE(Asked[0].find("would delete 1 file there:\n    old.tmp\n"), std::string::npos)
                << Asked[0];
        }
    }
}

TEST_F(ExclusionsTest, TheDialogEditsAndSavesTheWholeListWithItsSetting) {
    std::filesystem::create_directories(Temp / "src");
    ASSERT_TRUE(Add({false, false, true}).Added);
    // The saved defaults read back one pattern per line, each line ending in "\n", with the
    // setting off.
    const ExclusionsRead read = ReadExclusions(JobFile(), 1, Temp / "src");
    ASSERT_EQ(read.Error, "");
    EXPECT_EQ(read.Subject.Text, "*.tmp\n*.temp\n~$*\n*.swp\n");
    EXPECT_FALSE(read.Subject.DeleteExcluded);
    const struct {
        const char* Name;
        std::string Text;
        bool DeleteExcluded;
        std::string File; // the pattern file afterwards; "-": none
        std::vector<std::string> Listed;
    } cases[] = {
        {"reordered, a comment kept",
         "# build output\nbuild/\n*.tmp\n!keep.tmp\n",
         false,
         "# build output\nbuild/\n*.tmp\n!keep.tmp\n",
         {"build/", "*.tmp", "!keep.tmp"}},
        {"with the setting", "*.iso\r\n\r\n", true, "#! delete_excluded = yes\n*.iso\n", {"*.iso"}},
        {"a typed setting gives way to the box",
         "#! delete_excluded = yes\n*.iso",
         false,
         "*.iso\n",
         {"*.iso"}},
        {"emptied", "\n  \n", false, "-", {}},
    };
    // All cases save over the same subject read once, so each case replaces what the previous one
    // wrote. Comments stay in the file but are not listed, CRLF and blank lines are dropped, the
    // box alone decides the "#!" setting line, and an emptied list removes the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SaveExclusions(read.Subject, c.Text, c.DeleteExcluded), "");
        const std::string path = JobExcludesPath(JobFile(), 1);
        EXPECT_EQ(std::filesystem::exists(path) ? ReadFile(path) : "-", c.File);
        EXPECT_EQ(ListedPatterns(JobFile(), 1), c.Listed);
        EXPECT_EQ(ReadJobExcludes(JobFile(), 1).DeleteExcluded, c.DeleteExcluded);
        const ExclusionsRead again = ReadExclusions(JobFile(), 1, Temp / "src");
        EXPECT_EQ(again.Subject.DeleteExcluded, c.DeleteExcluded);
    }
}

TEST_F(ExclusionsTest, ABadLineIsNamedAndNothingIsSavedWithIt) {
    const struct {
        std::string Text;
        std::string Bad;
    } cases[] = {
        {"*.tmp\n# a comment\n\nnode_modules/\n!keep.tmp\n", ""},
        {"*.tmp\nfile[0-9\n", "Line 2: \"file[0-9\" cannot be used: its [ has no ]"},
        {"a\\\n/\n*.tmp",
         "Line 1: \"a\\\" cannot be used: it ends in a \\ that stands before nothing\n"
         "Line 2: \"/\" cannot be used: it names no entry"},
    };
    // Lines are numbered from 1, counting comments and blank lines. Each bad line gets one reason,
    // and several are joined by "\n".
    for (const auto& c : cases)
        EXPECT_EQ(BadLinesText(c.Text), c.Bad) << c.Text;

    std::filesystem::create_directories(Temp / "src");
    ASSERT_TRUE(Add({false, false, true}).Added);
    const std::string before = ReadFile(JobExcludesPath(JobFile(), 1));
    const ExclusionsSubject subject = ReadExclusions(JobFile(), 1, Temp / "src").Subject;
    // A single bad line blocks the whole save, including the good "*.iso" and the ticked setting,
    // so the file keeps its earlier bytes.
    EXPECT_EQ(SaveExclusions(subject, "*.iso\nfile[0-9\n", true),
              "Nothing was saved. Line 2: \"file[0-9\" cannot be used: its [ has no ]");
    EXPECT_EQ(ReadFile(JobExcludesPath(JobFile(), 1)), before);
}

TEST_F(ExclusionsTest, TheCountNamesWhatThePatternsLeaveOutOfTheSource) {
    for (const char* file : {"src/a.txt", "src/b.tmp", "src/docs/c.tmp", "src/docs/d.txt",
                             "src/node_modules/x/y.js", "src/build/out.o", "src/keep.tmp"})
        WriteFile(Temp / file, "x");
    const struct {
        std::string Patterns;
        std::int64_t Files;
        std::int64_t Folders;
        std::string Text;
    } cases[] = {
        {"", 0, 0, "The patterns leave out nothing in the source folder now."},
        {"*.tmp\n", 3, 0, "The patterns leave out 3 files of the source folder now."},
        {"*.tmp\n!keep.tmp\nnode_modules/\n/build/\n", 2, 2,
         "The patterns leave out 2 files and 2 folders with all in them of the source folder "
         "now."},
        {"docs/\n", 0, 1,
         "The patterns leave out 1 folder with all in it of the source folder now."},
    };
    // Folders left out count as folders, not by their contents. Under "*.tmp", b.tmp, docs/c.tmp
    // and keep.tmp give 3 files. Adding "!keep.tmp" leaves 2, while node_modules and build are 2
    // folders whose y.js and out.o are not counted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Patterns);
        const LeftOutCount count = CountLeftOut(Temp / "src", PatternList(c.Patterns, ""));
        EXPECT_FALSE(count.SourceMissing);
        EXPECT_EQ(count.Files, c.Files);
        EXPECT_EQ(count.Folders, c.Folders);
        EXPECT_EQ(LeftOutText(count), c.Text);
    }
    EXPECT_TRUE(CountLeftOut(Temp / "gone", PatternList("*.tmp", "")).SourceMissing);
    EXPECT_EQ(LeftOutText(std::nullopt), "Counting what the patterns leave out\u2026");

    // Off the caller's thread: told when done, and the latest count is the one shown.
    std::promise<void> done;
    // The callback fulfils the promise once the count finishes. Before Start, there is no count
    // yet.
    LeftOutCounter counter([&done] { done.set_value(); });
    EXPECT_EQ(counter.Latest(), std::nullopt);
    counter.Start(Temp / "src", "*.tmp\n!keep.tmp\n");
    done.get_future().wait();
    ASSERT_TRUE(counter.Latest());
    // "!keep.tmp" takes keep.tmp back in, leaving b.tmp and docs/c.tmp.
    EXPECT_EQ(counter.Latest()->Files, 2);
}

} // namespace
} // namespace varnholt::test
