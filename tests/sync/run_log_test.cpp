// SPDX-License-Identifier: GPL-3.0-or-later
// The run log's lines written from their parts and read back: every name as it was written,
// whatever it holds, and the lines of older logs as they always read.

#include "sync/run_log.h"

#include "sync/sync_folders.h"
#include "sync/sync_test_support.h"
#include "ui_model/readable_log.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt {
namespace {

using namespace varnholt::test;

TEST(RunLog, EveryNameReadsBackAsWrittenAndOrdinaryLinesAsTheyAlwaysWere) {
    const struct {
        const char* Case;
        std::string Source; // the folders of the step line
        std::string Target;
        std::string Stored; // the step line as the log keeps it
        std::string ShownSource;
        std::string ShownTarget;
        bool Written = true; // false: a line of an older log, not written by us now
    } rows[] = {
        {"plain name", "/s/Photos 2024/", "/t/Photos 2024/",
         "-1 ||| /s/Photos 2024/ ||| /t/Photos 2024/", "/s/Photos 2024/", "/t/Photos 2024/"},
        {"the separator in a name", "/s/a ||| b/", "/t/a ||| b/",
         "* -1 ||| /s/a \\|\\|\\| b/ ||| /t/a \\|\\|\\| b/", "/s/a ||| b/", "/t/a ||| b/"},
        {"a name ending in three bars", "/s/a |||", "/t/", "* -1 ||| /s/a \\|\\|\\| ||| /t/",
         "/s/a |||", "/t/"},
        {"CR in a name", "/s/a\rb/", "/t/a\rb/", "* -1 ||| /s/a\\rb/ ||| /t/a\\rb/", "/s/a\u240Db/",
         "/t/a\u240Db/"},
        {"LF in a name", "/s/a\nb/", "/t/x/", "* -1 ||| /s/a\\nb/ ||| /t/x/", "/s/a\u240Ab/",
         "/t/x/"},
        {"a backslash alone", "/s/a\\rb\\/", "/t/\\n/", "-1 ||| /s/a\\rb\\/ ||| /t/\\n/",
         "/s/a\\rb\\/", "/t/\\n/"},
        {"a backslash beside a line end", "/s/a\\\nb/", "/t/", "* -1 ||| /s/a\\\\\\nb/ ||| /t/",
         "/s/a\\\u240Ab/", "/t/"},
        {"the tag of the escaped form in a name", "/s/* a/", "/t/* a/",
         "-1 ||| /s/* a/ ||| /t/* a/", "/s/* a/", "/t/* a/"},
        {"an older line with the separator in a name", "/s/a", "b/ ||| /t/a ||| b/",
         "-1 ||| /s/a ||| b/ ||| /t/a ||| b/", "/s/a", "b/ ||| /t/a ||| b/", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        if (row.Written) {
            EXPECT_EQ(StepLine(-1, row.Source, row.Target), row.Stored);
        }
        const RunLogLine step = ParseRunLogLine(row.Stored);
        EXPECT_EQ(step.Kind, RunLogLineKind::Step);
        EXPECT_EQ(step.Comparison, -1);
        EXPECT_EQ(step.SourceFolder, row.Source);
        EXPECT_EQ(step.TargetFolder, row.Target);

        const std::string reason = CannotLine("read", row.Source + "f", "Permission denied");
        EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos);
        const RunLogLine read = ParseRunLogLine(reason);
        EXPECT_EQ(read.Kind, RunLogLineKind::Cannot);
        EXPECT_EQ(read.Text, "cannot read " + row.Source + "f: Permission denied");

        const std::string shownReason = "cannot read " + row.ShownSource + "f: Permission denied";
        const std::string log = reason + "\r\n" + row.Stored + "\r\n";
        EXPECT_EQ(ui_model::ReadableLog(log), shownReason +
                                                  "\r\n\r\nIn the folders (innermost first):\r\n"
                                                  "  " +
                                                  row.ShownSource + " \u2192 " + row.ShownTarget +
                                                  "\r\n");
        EXPECT_EQ(ui_model::FirstReason(log), shownReason);
    }
}

// A message made elsewhere (a refused setting quotes the line of the file) stays one reason.
TEST(RunLog, AMessageIsOneReasonWhateverItQuotes) {
    const struct {
        const char* Case;
        std::string Message;
        std::string Shown;
    } rows[] = {
        {"plain", "settings.ini line 2: \"transfers=65\" is not used",
         "settings.ini line 2: \"transfers=65\" is not used"},
        {"two separators", "settings.ini line 2: \"a ||| b ||| c\" is not used",
         "settings.ini line 2: \"a ||| b ||| c\" is not used"},
        {"a line end", "source and target are the same folder: /a\nb",
         "source and target are the same folder: /a\u240Ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        const std::string line = MessageLine(row.Message);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        const RunLogLine read = ParseRunLogLine(line);
        EXPECT_EQ(read.Kind, RunLogLineKind::Other);
        EXPECT_EQ(read.Text, row.Message);
        EXPECT_EQ(ui_model::ReadableLog(line + "\r\n"), row.Shown + "\r\n");
    }
}

// The lines that name a run's deletions read back as such, whatever the name holds; none of
// them is ever why a run failed, and a reader told the deletions already can leave them out.
TEST(RunLog, DeletionLinesAreNoReasonAndCanBeLeftOut) {
    const std::string file = DeletedLine("a\nb.txt");
    const std::string folder = DeletedFolderLine("old", 3);
    EXPECT_EQ(file, "* delete a\\nb.txt");
    EXPECT_EQ(folder, "delete folder old (3 entries)");
    EXPECT_EQ(ParseRunLogLine(file).Kind, RunLogLineKind::Deleted);
    EXPECT_EQ(ParseRunLogLine(file).Text, "delete a\nb.txt");
    EXPECT_EQ(ParseRunLogLine(folder).Kind, RunLogLineKind::Deleted);

    const std::string reason = CannotLine("delete", "/t/locked", "Permission denied");
    const struct {
        const char* Case;
        std::string Log;
        std::string FirstReason;
        std::string Kept; // without the deletion lines
    } rows[] = {
        {"deletions alone", folder + "\r\n" + file + "\r\n", "", ""},
        {"a reason after deletions", folder + "\r\n" + reason + "\r\n1 ||| /s/ ||| /t/\r\n",
         "cannot delete /t/locked: Permission denied", reason + "\r\n1 ||| /s/ ||| /t/\r\n"},
        {"a step line after deletions, LF line ends", folder + "\n0 ||| /s/ ||| /t/\n" + file,
         "0 ||| /s/ ||| /t/", "0 ||| /s/ ||| /t/\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        EXPECT_EQ(FirstReason(row.Log), row.FirstReason);
        EXPECT_EQ(WithoutDeletions(row.Log), row.Kept);
    }
}

// The note of a target that keeps no time given to a file tells what the run found, and is
// never why it failed.
TEST(RunLog, TheNoteOfATargetWithoutTimesIsNoReason) {
    const std::string note = TimesNotKeptLine("/mnt/share/backup");
    EXPECT_EQ(note, "the target keeps no time given to a file, so its backups are told from their "
                    "sources by size and attributes alone: /mnt/share/backup");
    EXPECT_EQ(ParseRunLogLine(note).Kind, RunLogLineKind::Note);
    EXPECT_EQ(FirstReason(note + "\r\n"), "");
    EXPECT_EQ(FirstReason(note + "\r\n-1 ||| /s/ ||| /t/\r\n"), "-1 ||| /s/ ||| /t/");
}

#ifndef _WIN32
// Windows takes neither a line end nor a bar in a name.
class RunLogNames : public EngineTest {};

TEST_F(RunLogNames, AFailureInAFolderWhoseNameHoldsALineEndAndTheSeparatorNamesItAsItIs) {
    const std::string name = "a ||| b\nc";
    const std::string source = Below(Temp / "src", name);
    const std::string target = Below(Temp / "dst", name);
    WriteFile(Below(source, "f"), "data");
    stdfs::create_directories(target);
    platform::InjectFault(platform::FaultPoint::Read, std::errc::io_error);

    EXPECT_FALSE(SyncFolders(Temp / "src", Temp / "dst", SyncMirror));

    const std::string log = SyncProgress.RunLog.Get();
    // Why, the step line of the folder, the step line of the level above.
    const std::vector<std::string_view> lines = SplitRunLog(log);
    ASSERT_EQ(lines.size(), 3u) << log;
    const RunLogLine reason = ParseRunLogLine(lines[0]);
    EXPECT_EQ(reason.Kind, RunLogLineKind::Cannot);
    EXPECT_NE(reason.Text.find(" " + Below(source, "f") + " "), std::string::npos);
    EXPECT_TRUE(
        reason.Text.ends_with(": " + ReasonText(std::make_error_code(std::errc::io_error))));
    const RunLogLine step = ParseRunLogLine(lines[1]);
    EXPECT_EQ(step.Kind, RunLogLineKind::Step);
    EXPECT_EQ(step.SourceFolder, source);
    EXPECT_EQ(step.TargetFolder, target);
    EXPECT_NE(ui_model::ReadableLog(log).find("  " + Below(Temp / "src", "a ||| b\u240Ac") +
                                              " \u2192 " + Below(Temp / "dst", "a ||| b\u240Ac") +
                                              "\r\n"),
              std::string::npos)
        << ui_model::ReadableLog(log);
}
#endif

} // namespace
} // namespace varnholt
