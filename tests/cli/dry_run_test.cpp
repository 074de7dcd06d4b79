// SPDX-License-Identifier: GPL-3.0-or-later
// The dry runs of varnholt-cli: sync --dry-run prints each step a run would take, in the walk's
// order, and changes nothing; the run that follows takes the same steps (as --verbose prints
// them); run --dry-run leaves the job file as it is.

#include "cli/cli.h"
#include "cli/progress_display.h"
#include "cli_test_support.h"
#include "platform/path_text.h"
#include "support/temp_folder.h"
#include "support/tree_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace varnholt::test {
namespace {

// Every file of a case gets this time, so that equal content of equal size is up to date.
constexpr std::int64_t CaseTime = 1700000000;

// Files of a tree: relative path ('/' between levels) -> content; a path ending with '/' is an
// empty folder.
using Files = std::map<std::string, std::string>;

void MakeTree(const std::string& root, const Files& files) {
    stdfs::create_directories(root);
    for (const auto& [path, content] : files) {
        if (path.ends_with('/')) {
            stdfs::create_directories(root + "/" + path);
            continue;
        }
        WriteFile(root + "/" + path, content);
        SetModified(root + "/" + path, CaseTime);
    }
}

// The lines of a run's output, up to the first that begins with `end` where one is given.
std::vector<std::string> Lines(const std::string& out, const std::string& end = {}) {
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line) && (end.empty() || !line.starts_with(end));)
        lines.push_back(line);
    return lines;
}

// The step lines of a run's output: everything before its summary.
std::vector<std::string> StepLines(const std::string& out, const std::string& summaryStart) {
    return Lines(out, summaryStart);
}

// A line as printed on this system: paths with its separator.
std::string Printed(std::string line) {
    for (char& c : line)
        if (c == '/')
            c = static_cast<char>(platform::PathSeparator);
    return line;
}

// What the steps add up to: files copied, their bytes, folders created, files and folders
// deleted.
struct Figures {
    int Copies, Bytes, Created, DeletedFiles, DeletedFolders;
};

struct DryRunCase {
    std::string Name;
    Files Source;
    std::optional<Files> Target; // none: the target folder is not there
    std::vector<std::string> Options;
    std::vector<std::string> Steps;
    int Status;
    std::optional<Figures> Sums; // none: a run refused before its walk
};

// The dry run's sums as it prints them, and the run's counters as it does.
std::string DrySums(const Figures& f) {
    return "would copy " + std::to_string(f.Copies) + " files, " + cli::FormatBytes(f.Bytes) +
           " (" + std::to_string(f.Bytes) + " bytes), create " + std::to_string(f.Created) +
           " folders, delete " + std::to_string(f.DeletedFiles) + " files and " +
           std::to_string(f.DeletedFolders) + " folders";
}
std::string RunSums(const Figures& f) {
    return "copied files " + std::to_string(f.Copies) + ", copied bytes " +
           cli::FormatBytes(f.Bytes) + " (" + std::to_string(f.Bytes) + "), deleted " +
           std::to_string(f.DeletedFiles) + " files, " + std::to_string(f.DeletedFolders) +
           " folders";
}

void CheckCase(const DryRunCase& c, const std::string& folder) {
    const std::string source = folder + "/src";
    const std::string target = folder + "/tgt";
    MakeTree(source, c.Source);
    if (c.Target)
        MakeTree(target, *c.Target);
    const TreeListing before = ListTree(target);
    auto command = [&](const std::string& how) {
        std::vector<std::string> args{"sync", how};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(source);
        args.push_back(target);
        return RunCli(args);
    };

    CliResult dry = command("--dry-run");
    EXPECT_EQ(dry.Status, c.Status) << dry.Err;
    std::vector<std::string> expected;
    for (const std::string& step : c.Steps)
        expected.push_back(Printed(step));
    EXPECT_EQ(StepLines(dry.Out, "dry run: "), expected) << dry.Out;
    EXPECT_EQ(ListingChanges(before, ListTree(target)), "");
    if (c.Sums) {
        EXPECT_NE(dry.Out.find(DrySums(*c.Sums)), std::string::npos) << dry.Out;
        EXPECT_NE(dry.Out.find("; nothing was changed\n"), std::string::npos) << dry.Out;
    }

    CliResult run = command("--verbose");
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(StepLines(run.Out, "folders "), expected) << run.Out;
    // The run's log below its summary names its deletions, which the steps printed already.
    const std::vector<std::string> all = Lines(run.Out);
    for (const std::string& step : expected)
        EXPECT_EQ(std::count(all.begin(), all.end(), step), 1) << step << " in\n" << run.Out;
    if (c.Sums) {
        EXPECT_NE(run.Out.find(RunSums(*c.Sums)), std::string::npos) << run.Out;
    }
}

std::vector<DryRunCase> DryRunCases() {
    const Files changed{{"keep", "same"}, {"grown", "longer now"}};
    const Files backup{{"keep", "same"},    {"grown", "short"}, {"old/f1", "1"},
                       {"old/sub/f2", "2"}, {"stray", "s"},     {"old/empty/", ""}};
    return {
        {"TargetNotThereIsCreatedWithEverything",
         {{"a/x", "x"}, {"y", "yy"}},
         std::nullopt,
         {},
         {"create folder .", "create folder a", "copy a/x", "copy y"},
         cli::ExitOk,
         Figures{2, 3, 2, 0, 0}},
        {"MirrorReplacesAndDeletesWithTheEntriesOfEachFolder",
         changed,
         backup,
         {},
         {"delete folder old (4 entries)", "replace grown", "delete stray"},
         cli::ExitOk,
         Figures{1, 10, 0, 3, 3}},
        {"CopyDeletesNothing",
         changed,
         backup,
         {"--mode=copy"},
         {"replace grown"},
         cli::ExitOk,
         Figures{1, 10, 0, 0, 0}},
        {"FileThatBecameAFolderMakesRoomFirst",
         {{"name/in", "i"}},
         Files{{"name", "was a file"}},
         {},
         {"delete name", "create folder name", "copy name/in"},
         cli::ExitOk,
         Figures{1, 1, 1, 1, 0}},
        {"UpToDateTargetHasNoStep", changed, changed, {}, {}, cli::ExitOk, Figures{0, 0, 0, 0, 0}},
        {"EmptySourceKeepsItsBackup", {}, Files{{"x", "x"}}, {}, {}, cli::ExitFailed, std::nullopt},
    };
}

class SyncDryRunTest : public ::testing::Test {
protected:
    void SetUp() override { ClearProgress(); }
    TempFolder Temp;
};

TEST_F(SyncDryRunTest, TellsEachStepInWalkOrderChangesNothingAndTheRunTakesTheSameSteps) {
    for (const DryRunCase& c : DryRunCases()) {
        SCOPED_TRACE(c.Name);
        CheckCase(c, Temp / c.Name);
    }
}

class RunDryRunTest : public CliJobsTest {};

TEST_F(RunDryRunTest, ShowsTheDueJobsAndLeavesTheJobFileAndTheTargetAsTheyAre) {
    WriteFile(Temp / "data/a.txt", "alpha");
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup/data"}).Status, cli::ExitOk);
    const std::string jobFile = ReadFile(JobFile());

    // The run makes the job's own folder, but not the share that holds it.
    CliResult noShare = RunCli({"run", "--dry-run"});
    EXPECT_EQ(noShare.Status, cli::ExitFailed);
    EXPECT_NE(noShare.Err.find("target folder not reachable: " + Temp / "backup/data"),
              std::string::npos)
        << noShare.Err;
    EXPECT_EQ(ReadFile(JobFile()), jobFile);

    stdfs::create_directories(Temp / "backup");
    CliResult dry = RunCli({"run", "--dry-run"});
    EXPECT_EQ(dry.Status, cli::ExitOk) << dry.Err;
    EXPECT_NE(dry.Out.find("Backup #1 (" + Temp / "data"), std::string::npos) << dry.Out;
    EXPECT_NE(dry.Out.find("\ncreate folder .\ncopy a.txt\ndry run: "), std::string::npos)
        << dry.Out;
    EXPECT_EQ(ReadFile(JobFile()), jobFile);
    EXPECT_FALSE(stdfs::exists(Temp / "backup/data"));

    // Once the job has run it is not due, and the dry run says so.
    ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);
    const std::string ranFile = ReadFile(JobFile());
    CliResult idle = RunCli({"run", "--dry-run"});
    EXPECT_EQ(idle.Status, cli::ExitOk);
    EXPECT_EQ(idle.Out, "No backup job was due.\n");
    EXPECT_EQ(ReadFile(JobFile()), ranFile);
}

TEST_F(RunDryRunTest, VerboseNamesWhatTheJobsPatternsLeaveOut) {
    WriteFile(Temp / "data/a.txt", "alpha");
    WriteFile(Temp / "data/b.tmp", "beta");
    WriteFile(Temp / "data/cache/c.txt", "gamma");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup/data"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"exclude", "1", "*.tmp", "cache/"}).Status, cli::ExitOk);

    CliResult verbose = RunCli({"run", "--dry-run", "--verbose"});
    EXPECT_EQ(verbose.Status, cli::ExitOk) << verbose.Err;
    EXPECT_NE(verbose.Out.find("excluded b.tmp\n"), std::string::npos) << verbose.Out;
    EXPECT_NE(verbose.Out.find("excluded cache\n"), std::string::npos) << verbose.Out;
    EXPECT_NE(verbose.Out.find("copy a.txt\n"), std::string::npos) << verbose.Out;
    EXPECT_EQ(verbose.Out.find("c.txt"), std::string::npos) << verbose.Out;

    CliResult plain = RunCli({"run", "--dry-run"});
    EXPECT_EQ(plain.Out.find("excluded"), std::string::npos) << plain.Out;
    EXPECT_EQ(RunCli({"run", "--verbose"}).Status, cli::ExitUsage);
}

} // namespace
} // namespace varnholt::test
