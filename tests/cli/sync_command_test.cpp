// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "cli/json_line.h"
#include "cli_test_support.h"
#include "support/interrupt.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#ifndef _WIN32
#include "support/unprivileged.h"

#include <sys/stat.h>
#endif

namespace varnholt::test {
namespace {

// Fixture for the sync command tests: each test gets its own TempFolder, and SetUp clears the
// process-wide progress before the test's first run.
class SyncCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The progress is process-wide: counters left by an earlier test would set off an
        // interrupt meant for this run's first copy.
        ClearProgress();
    }
    // Temp / "name" gives a path string inside this test's folder, so it can go straight into
    // argument lists and be joined with other strings in expected messages.
    TempFolder Temp;
};

// Each of the three spellings must exit with ExitOk and print the usage line on standard output.
// --version must print a line that starts with the program's name.
TEST_F(SyncCommandTest, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* flag : {"--help", "-h", "help"}) {
        CliResult result = RunCli({flag});
        EXPECT_EQ(result.Status, cli::ExitOk) << flag;
        EXPECT_NE(result.Out.find("sync [--mode mirror|copy] [--allow-empty-source] SOURCE TARGET"),
                  std::string::npos);
    }
    CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.Status, cli::ExitOk);
    EXPECT_TRUE(version.Out.starts_with("varnholt-cli ")) << version.Out;
}

// Copy mode only adds files, so old.txt survives the first run. The second run gives no --mode and
// removes old.txt, which shows that mirror is the default.
TEST_F(SyncCommandTest, MirrorAndCopyModes) {
    WriteFile(Temp / "src/a.txt", "alpha");
    WriteFile(Temp / "src/sub/b.txt", "beta");
    WriteFile(Temp / "dst/old.txt", "gone in a mirror");

    // Here the mode is given in the --mode=copy form; the summary test passes it as two arguments,
    // "--mode" "mirror".
    CliResult copy = RunCli({"sync", "--mode=copy", Temp / "src", Temp / "dst"});
    EXPECT_EQ(copy.Status, cli::ExitOk) << copy.Err;
    EXPECT_EQ(TreeOf(Temp / "dst"),
              (std::set<std::string>{"a.txt", "old.txt", "sub/", "sub/b.txt"}));

    CliResult mirror = RunCli({"sync", Temp / "src", Temp / "dst"});
    EXPECT_EQ(mirror.Status, cli::ExitOk) << mirror.Err;
    EXPECT_EQ(TreeOf(Temp / "dst"), (std::set<std::string>{"a.txt", "sub/", "sub/b.txt"}));
    // Worked numbers: one folder (sub) and two files (a.txt, sub/b.txt). Nothing is copied because
    // the copy run already brought both over, and one file (old.txt) is deleted.
    EXPECT_NE(mirror.Out.find("folders 1, files 2, copied files 0, copied bytes 0 B (0), deleted 1 "
                              "files, 0 folders, elapsed "),
              std::string::npos)
        << mirror.Out;
}

// Every case starts again from the same source (a.tmp, b.txt, cache/c) and the same target
// (old.tmp), then compares the target tree and the two output streams.
TEST_F(SyncCommandTest, ExcludeOptionsLeaveEntriesOutOfOneRun) {
    const std::string list = Temp / "patterns.txt";
    WriteFile(list, "# for the run\n*.tmp\n[broken\n");
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        int Status;
        std::set<std::string> Backup;
        std::string Out; // found in the output, or "" (then "excluded" is nowhere in it)
        std::string Err;
    } cases[] = {
        {"each --exclude adds one",
         {"--exclude", "*.tmp", "--exclude=cache/"},
         cli::ExitOk,
         {"b.txt", "old.tmp"},
         "",
         ""},
        {"--exclude-from reads a file and names its bad lines",
         {"--exclude-from", list, "--exclude", "cache"},
         cli::ExitOk,
         {"b.txt", "old.tmp"},
         "",
         "varnholt-cli: warning: " + list + " line 3: \"[broken\" is not used: its [ has no ]\n"},
        {"--delete-excluded takes the backup's copy away",
         {"--exclude", "*.tmp", "--exclude", "cache/", "--delete-excluded"},
         cli::ExitOk,
         {"b.txt"},
         "",
         ""},
        {"a dry run names what is left out with --verbose",
         {"--dry-run", "--verbose", "--exclude", "*.tmp", "--exclude", "/cache/"},
         cli::ExitOk,
         {"old.tmp"},
         "excluded cache\nexcluded a.tmp\n",
         ""},
        {"a dry run without --verbose does not",
         {"--dry-run", "--exclude", "*.tmp"},
         cli::ExitOk,
         {"old.tmp"},
         "",
         ""},
        {"a pattern that cannot be used",
         {"--exclude", "a["},
         cli::ExitUsage,
         {"old.tmp"},
         "",
         "varnholt-cli: 'a[' is no pattern: its [ has no ]\n"},
        {"a list that cannot be read",
         {"--exclude-from", Temp / "none.txt"},
         cli::ExitUsage,
         {"old.tmp"},
         "",
         "varnholt-cli: cannot read the patterns of " + Temp / "none.txt"},
    };
    // Both folders are removed and rebuilt on each pass, so no case sees what an earlier case
    // copied or deleted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        stdfs::remove_all(Temp / "src");
        stdfs::remove_all(Temp / "dst");
        for (const char* file : {"src/a.tmp", "src/b.txt", "src/cache/c", "dst/old.tmp"})
            WriteFile(Temp / file, "content");
        std::vector<std::string> args{"sync", "--yes"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.insert(args.end(), {Temp / "src", Temp / "dst"});
        CliResult result = RunCli(args);
        EXPECT_EQ(result.Status, c.Status) << result.Out << result.Err;
        // When Out is empty, the case asserts that the word "excluded" is absent. A dry run
        // without --verbose must therefore name no left-out entry at all.
        if (c.Out.empty()) {
            EXPECT_EQ(result.Out.find("excluded"), std::string::npos) << result.Out;
        } else {
            EXPECT_NE(result.Out.find(c.Out), std::string::npos) << result.Out;
        }
        // starts_with on an empty Err is always true, so cases whose Err is "" do not constrain
        // standard error.
        EXPECT_TRUE(result.Err.starts_with(c.Err)) << result.Err;
        // Excluded entries that are already in the target stay put: old.tmp survives unless
        // --delete-excluded is given. A dry run or a usage error leaves the target holding only
        // old.tmp.
        EXPECT_EQ(TreeOf(Temp / "dst"), c.Backup);
    }
}

// The target folder "new" does not exist before the run. The run must create it together with its
// subfolder s.
TEST_F(SyncCommandTest, SummaryCountsTheRunAndTargetIsCreated) {
    WriteFile(Temp / "src/a.txt", "12345");
    WriteFile(Temp / "src/s/b.txt", "678");
    CliResult result = RunCli({"sync", "--mode", "mirror", Temp / "src", Temp / "new"});
    EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
    // Worked numbers: a.txt has 5 bytes and s/b.txt has 3, so 8 bytes are copied in 2 files. The
    // one folder counted is s.
    EXPECT_NE(result.Out.find("folders 1, files 2, copied files 2, copied bytes 8 B (8), deleted 0 "
                              "files, 0 folders, elapsed "),
              std::string::npos)
        << result.Out;
    EXPECT_EQ(ReadFile(Temp / "new/s/b.txt"), "678");
}

// The current folder is process-wide, so it is restored right after the run and before any check.
// Both the bare and the ./ form must resolve inside Temp.
TEST_F(SyncCommandTest, RelativeFoldersAreTakenFromTheCurrentFolder) {
    WriteFile(Temp / "src/a.txt", "alpha");
    stdfs::path before = stdfs::current_path();
    stdfs::current_path(Temp.Path());
    CliResult result = RunCli({"sync", "src", "./dst"});
    stdfs::current_path(before);
    EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
    EXPECT_EQ(ReadFile(Temp / "dst/a.txt"), "alpha");
}

// The failure must come before anything is written, so the target folder must not even be created.
TEST_F(SyncCommandTest, MissingSourceFailsWithoutTouchingTheTarget) {
    CliResult result = RunCli({"sync", Temp / "nothing", Temp / "dst"});
    EXPECT_EQ(result.Status, cli::ExitFailed);
    EXPECT_NE(result.Err.find("source folder not found"), std::string::npos) << result.Err;
    EXPECT_FALSE(stdfs::exists(Temp / "dst"));
}

// The empty folder mimics an unmounted share. In the default mirror mode, syncing it would empty
// the backup.
TEST_F(SyncCommandTest, EmptySourceIsRefusedUnlessAllowed) {
    stdfs::create_directories(Temp / "mount-point"); // a share that is not mounted
    WriteFile(Temp / "backup/photo.jpg", "kept");

    CliResult refused = RunCli({"sync", Temp / "mount-point", Temp / "backup"});
    EXPECT_EQ(refused.Status, cli::ExitFailed);
    // The message names the backup with a trailing slash and points to the --allow-empty-source
    // option.
    EXPECT_NE(refused.Err.find("source folder is empty, its backup is kept: " + Temp / "backup/"),
              std::string::npos)
        << refused.Err;
    EXPECT_NE(refused.Err.find("--allow-empty-source"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadFile(Temp / "backup/photo.jpg"), "kept");

    CliResult copy = RunCli({"sync", "--mode", "copy", Temp / "mount-point", Temp / "backup"});
    EXPECT_EQ(copy.Status, cli::ExitOk) << "copy mode deletes nothing anyway";

    // With the option given, the mirror run goes ahead and deletes photo.jpg, which leaves the
    // backup empty.
    CliResult allowed =
        RunCli({"sync", "--allow-empty-source", Temp / "mount-point", Temp / "backup"});
    EXPECT_EQ(allowed.Status, cli::ExitOk) << allowed.Err;
    EXPECT_TRUE(TreeOf(Temp / "backup").empty());
}

// Each pair overlaps in a different way: the source lies inside the target, the target lies inside
// the source, or the target does so only after ".." is resolved. Every pair must be refused
// without changing the Photos tree captured in before.
TEST_F(SyncCommandTest, OverlappingFoldersAreRefusedAndNothingChanges) {
    WriteFile(Temp / "Photos/2023/a.jpg", "a");
    WriteFile(Temp / "Photos/b.jpg", "b");
    const auto before = TreeOf(Temp / "Photos");
    std::vector<std::vector<std::string>> commands = {
        {"sync", Temp / "Photos/2023", Temp / "Photos"},
        {"sync", Temp / "Photos", Temp / "Photos/backup"},
        {"sync", Temp / "Photos", Temp / "Photos/2023/../backup"},
    };
#ifndef _WIN32
    // The link leads back to Photos, so "link/backup" and "link/2023" overlap only once the link
    // is followed.
    stdfs::create_directory_symlink(Temp / "Photos", Temp / "link");
    commands.push_back({"sync", Temp / "Photos", Temp / "link/backup"});
    commands.push_back({"sync", Temp / "link/2023", Temp / "Photos"});
#endif
    for (const auto& args : commands) {
        SCOPED_TRACE(args[1] + " -> " + args[2]);
        CliResult result = RunCli(args);
        EXPECT_EQ(result.Status, cli::ExitFailed);
        EXPECT_NE(result.Err.find("lies inside the"), std::string::npos) << result.Err;
        EXPECT_EQ(TreeOf(Temp / "Photos"), before);
    }
}

#ifndef _WIN32
// Mode 0 on src/closed makes the folder unreadable. The run must fail with status 1 and keep the
// target's copy of what it could not read.
TEST_F(SyncCommandTest, FailedRunPrintsTheLogAndStatusOne) {
    WriteFile(Temp / "src/closed/a.txt", "a");
    WriteFile(Temp / "dst/closed/a.txt", "keep me");
    ::chmod((Temp / "src/closed").c_str(), 0);
    // The result crosses RunUnprivileged as one string: the status and a line break, then standard
    // output, then standard error. The status check reads it from the front.
    std::string output = RunUnprivileged(Temp.Path(), [&] {
        CliResult result = RunCli({"sync", Temp / "src", Temp / "dst"});
        return std::to_string(result.Status) + "\n" + result.Out + result.Err;
    });
    EXPECT_TRUE(output.starts_with("1\n")) << output;
    // The expected log is the error, a blank line, the heading, and the failing source folder
    // paired with its target folder by an arrow.
    EXPECT_NE(output.find("cannot read folder " +
                          Temp / "src/closed: Permission denied\n\n"
                                 "In the folders (innermost first):\n  " +
                          Temp / "src/closed \u2192 " + Temp / "dst/closed\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("|||"), std::string::npos) << "the walk's own lines stay inside";
    EXPECT_NE(output.find("the run failed"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(Temp / "dst/closed/a.txt"), "keep me");
}

// The log is printed with each name as it was written, a line break in it as its picture: every
// line of the log stays one line.
TEST_F(SyncCommandTest, FailedRunPrintsANameWithTheSeparatorAndALineEndAsItIs) {
    // This folder name holds both the "|||" sequence and a line break, and the folder is made
    // unreadable the same way.
    WriteFile(Temp / "src/a ||| b\nc/a.txt", "a");
    WriteFile(Temp / "dst/a ||| b\nc/a.txt", "keep me");
    ::chmod((Temp / "src/a ||| b\nc").c_str(), 0);
    std::string output = RunUnprivileged(Temp.Path(), [&] {
        return RunCli({"sync", Temp / "src", Temp / "dst"}).Err;
    });
    // The line break shows up as the picture character U+240A, while "|||" is printed unchanged.
    const std::string shown = "a ||| b\u240Ac";
    EXPECT_NE(output.find("cannot read folder " + Temp / "src/" + shown +
                          ": Permission denied\n\nIn the folders (innermost first):\n  " +
                          Temp / "src/" + shown + " \u2192 " + Temp / "dst/" + shown + "\n"),
              std::string::npos)
        << output;
}
#endif

// Ctrl+C, and a terminal closed under the run (SIGHUP), stop it at its next check.
TEST_F(SyncCommandTest, InterruptStopsTheRunWithStatus130) {
    // When RanInOwnConsole() is true, the test returns at once and checks nothing.
    if (RanInOwnConsole())
        return;
    // Enough files that the run outlasts the signal's way to it, also with copies in flight on
    // a loaded machine.
    constexpr int Files = 10000;
    for (int i = 0; i < Files; ++i)
        WriteFile(Temp / ("src/f" + std::to_string(i)), "data");
    // Each interrupt kind is paired with a name, and the name labels the kind's failures through
    // SCOPED_TRACE.
    const std::pair<InterruptKind, const char*> kinds[] = {
        {InterruptKind::Key, "Ctrl+C"},
        {InterruptKind::End, "SIGTERM"},
        {InterruptKind::Hangup, "a closed terminal"},
    };
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        stdfs::remove_all(Temp / "dst");
        SyncProgress.CopiedFiles = 0; // the interrupt waits for the first copy of this run
        CliResult result;
        {
            // press lives only inside these braces. It fires its kind once at least one file has
            // been copied, and it ends before the checks and the next kind's run.
            InterruptWhen press(kind, [] { return SyncProgress.CopiedFiles.load() >= 1; });
            result = RunCli({"sync", Temp / "src", Temp / "dst"});
        }
        EXPECT_EQ(result.Status, cli::ExitInterrupted) << result.Out << result.Err;
        // The source holds only files, so the summary, which is still printed, reports folders 0.
        EXPECT_NE(result.Out.find("folders 0, files "), std::string::npos)
            << "the summary is printed";
        // Fewer entries than source files shows that the run stopped early. Every file that did
        // arrive must hold the full "data".
        EXPECT_LT(TreeOf(Temp / "dst").size(), static_cast<std::size_t>(Files));
        for (const std::string& entry : TreeOf(Temp / "dst"))
            if (!entry.ends_with('/')) {
                EXPECT_EQ(ReadFile(Temp / ("dst/" + entry)), "data") << "no half file: " << entry;
            }
        // SyncAbort lives in the same process-wide progress as CopiedFiles, so it is set back to
        // false before the next kind's run.
        SyncProgress.SyncAbort = false;
    }
}

// --- Output conventions ---------------------------------------------------------------------

// The string field `name` of a one-line JSON object, its escapes undone: \udcXX back to the
// byte it stands for, other \u escapes (control characters) to their character.
std::optional<std::string> JsonField(const std::string& line, const std::string& name) {
    // Only a string value matches this key form, so a number or true value gives nullopt. The
    // first occurrence in the line is the one used.
    const std::string key = "\"" + name + "\":\"";
    std::size_t at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    std::string value;
    // Reading stops at the first unescaped quote. If the line has no closing quote, the value runs
    // to the end of the line.
    for (at += key.size(); at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            value += line[at];
            continue;
        }
        const char escaped = line[++at];
        if (escaped == 'u') {
            const unsigned code =
                static_cast<unsigned>(std::stoul(line.substr(at + 1, 4), nullptr, 16));
            EXPECT_TRUE(code < 0x80 || (code >= 0xDC80 && code <= 0xDCFF)) << line;
            value += static_cast<char>(code & 0xFF);
            at += 4;
        } else {
            // n, r and t become their control characters. Any other escaped character, such as a
            // quote or a backslash, stands for itself.
            value += escaped == 'n'   ? '\n'
                     : escaped == 'r' ? '\r'
                     : escaped == 't' ? '\t'
                                      : escaped;
        }
    }
    return value;
}

TEST(JsonString, KeepsValidUtf8AndEscapesEveryOtherByteReversibly) {
    const struct {
        const char* Name;
        std::string Text;
        std::string Json;
    } cases[] = {
        {"plain", "a/b c.txt", "\"a/b c.txt\""},
        {"quote, backslash, controls", "\"\\\n\r\t\x01\x7F", "\"\\\"\\\\\\n\\r\\t\\u0001\\u007f\""},
        {"UTF-8 of every length", "\xC3\xBC\xE5\x86\x99\xF0\x9F\x93\xB7",
         "\"\xC3\xBC\xE5\x86\x99\xF0\x9F\x93\xB7\""},
        {"bytes of no character", "a\xFF\x80", "\"a\\udcff\\udc80\""},
        {"a character cut off", "\xE5\x86", "\"\\udce5\\udc86\""},
        {"an overlong form", "\xC0\xAF", "\"\\udcc0\\udcaf\""},
        {"a surrogate in UTF-8 form", "\xED\xB3\xBF", "\"\\udced\\udcb3\\udcbf\""},
    };
    for (const auto& c : cases) {
        // The string is wrapped in a one-field object so that JsonField can decode it again and
        // prove the escaping reversible.
        const std::string json = cli::JsonString(c.Text);
        EXPECT_EQ(json, c.Json) << c.Name;
        EXPECT_EQ(JsonField("{\"v\":" + json + "}", "v"), c.Text) << c.Name;
    }
}

#ifndef _WIN32
// Every line of --json output is one object; the paths of its steps, in order.
std::vector<std::string> StepPaths(const std::string& output, std::string& summary) {
    // Each line must be an object that starts with its event field. The step paths are collected
    // in output order, and the last summary line is stored in summary.
    std::vector<std::string> paths;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("{\"event\":\"") && line.ends_with("}")) << line;
        // A line without that field gives nullopt, which compares unequal to "step". A step with
        // no string path is recorded as "?".
        if (JsonField(line, "event") == "step")
            paths.push_back(JsonField(line, "path").value_or("?"));
        if (JsonField(line, "event") == "summary")
            summary = line;
    }
    return paths;
}

// What failed goes to standard error, so that "the lines above" of the closing error are there
// where a script keeps its errors; --quiet leaves standard output empty, for cron.
TEST_F(SyncCommandTest, FailureLinesGoToStandardErrorAndQuietPrintsNothingElse) {
    WriteFile(Temp / "src/a.txt", "a");
    WriteFile(Temp / "src/closed/b.txt", "b");
    WriteFile(Temp / "fine/a.txt", "a");
    ::chmod((Temp / "src/closed").c_str(), 0);
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        const char* Source;
        int Status;
        std::vector<std::string> InOut; // empty: nothing on standard output
        std::vector<std::string> InErr; // empty: nothing on standard error
    } cases[] = {
        {"failed run",
         {},
         "src",
         cli::ExitFailed,
         {"folders 1, files 1, copied files 1"},
         {"cannot read folder " + Temp / "src/closed: Permission denied\n",
          "In the folders (innermost first):\n", "varnholt-cli: the run failed; the lines above"}},
        {"failed run, quiet", {"-q"}, "src", cli::ExitFailed, {}, {"cannot read folder "}},
        {"failed dry run, quiet", {"--quiet", "-n"}, "src", cli::ExitFailed, {}, {"would fail"}},
        {"run, quiet", {"--quiet"}, "fine", cli::ExitOk, {}, {}},
        {"dry run, short form", {"-n"}, "fine", cli::ExitOk, {"copy a.txt\n", "dry run: "}, {}},
        {"verbose, short form",
         {"-v"},
         "fine",
         cli::ExitOk,
         {"copy a.txt\n", "copied files 1"},
         {}},
    };
    // Numbering gives each case its own target, dst1 to dst6. In the plain failed run the summary
    // counts folder closed and file a.txt, and copies a.txt while b.txt stays unread.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string target = Temp / ("dst" + std::to_string(++number));
        std::vector<std::string> args = {"sync"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.insert(args.end(), {Temp / c.Source, target});
        // The result travels out of RunUnprivileged as text: Encoded inside, Decoded outside.
        // Exactly one result must come back.
        std::vector<CliResult> results =
            Decoded(RunUnprivileged(Temp.Path(), [&] { return Encoded(RunCli(args)); }));
        ASSERT_EQ(results.size(), 1u);
        const CliResult& result = results[0];
        EXPECT_EQ(result.Status, c.Status) << result.Out << result.Err;
        // An empty expectation list means that stream must be empty. Otherwise the stream must be
        // non-empty and contain every listed text.
        EXPECT_EQ(result.Out.empty(), c.InOut.empty()) << result.Out;
        EXPECT_EQ(result.Err.empty(), c.InErr.empty()) << result.Err;
        for (const std::string& text : c.InOut)
            EXPECT_NE(result.Out.find(text), std::string::npos) << result.Out;
        for (const std::string& text : c.InErr)
            EXPECT_NE(result.Err.find(text), std::string::npos) << result.Err;
        // Whatever the case, no "cannot" line may reach standard output, because failures go to
        // standard error only.
        EXPECT_EQ(result.Out.find("cannot"), std::string::npos) << result.Out;
    }
}

// --json gives each step as an object whose path is the name's exact bytes, whatever they are.
TEST_F(SyncCommandTest, JsonStepsGiveEveryPathBackByteForByte) {
    // The names are plain ASCII, valid two-byte UTF-8, bytes of no character, a cut-off three-byte
    // sequence, and the characters JSON must escape.
    const std::vector<std::string> names = {"plain.txt", "\xC3\xBC ber.txt", "bad\xFF\xFE.txt",
                                            "cut\xE2\x82.txt", "quote\" back\\ tab\t.txt"};
    for (const std::string& name : names)
        WriteFile(Temp / ("src/" + name), "x");
    // The dry run comes first, while dst does not exist yet. The real run follows.
    for (const char* dry : {"--dry-run", ""}) {
        SCOPED_TRACE(*dry ? "dry run" : "run");
        std::vector<std::string> args = {"sync", "--json", Temp / "src", Temp / "dst"};
        // --dry-run goes right after "sync", ahead of --json.
        if (*dry)
            args.insert(args.begin() + 1, dry);
        CliResult result = RunCli(args);
        EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
        std::string summary;
        std::vector<std::string> paths = StepPaths(result.Out, summary);
        if (*dry) {
            // Only the set of paths is compared, not their order. Besides the five names there is
            // one step whose path is ".".
            std::sort(paths.begin(), paths.end());
            std::vector<std::string> expected = names;
            expected.push_back(".");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(paths, expected);
            EXPECT_NE(summary.find("\"dry_run\":true,\"ok\":true"), std::string::npos) << summary;
            // All five names are counted: would_copy_files for the dry run, copied_files for the
            // real run.
            EXPECT_NE(summary.find("\"would_copy_files\":5"), std::string::npos) << summary;
        } else {
            EXPECT_TRUE(paths.empty()) << "a run prints its steps where asked to (--verbose)";
            EXPECT_NE(summary.find("\"ok\":true"), std::string::npos) << summary;
            EXPECT_NE(summary.find("\"copied_files\":5"), std::string::npos) << summary;
        }
    }
    // After the real run, each exact byte name opens its copy, which holds "x".
    for (const std::string& name : names)
        EXPECT_EQ(ReadFile(Temp / ("dst/" + name)), "x");
}
#endif

// A target that names a file is told as one, not as a place that cannot be reached, and the
// file stays as it is.
TEST_F(SyncCommandTest, TargetThatIsAFileIsToldAsOne) {
    // The real run and the dry run must both report the file as a file and leave it unchanged. In
    // the dry run, --dry-run is given after the two paths.
    WriteFile(Temp / "src/a.txt", "a");
    WriteFile(Temp / "backup.img", "not a folder");
    for (const char* dry : {"", "--dry-run"}) {
        std::vector<std::string> args = {"sync", Temp / "src", Temp / "backup.img"};
        if (*dry)
            args.push_back(dry);
        CliResult result = RunCli(args);
        EXPECT_EQ(result.Status, cli::ExitFailed);
        EXPECT_TRUE(result.Err.starts_with("varnholt-cli: target is a file, not a folder: " +
                                           Temp / "backup.img"))
            << result.Err;
        EXPECT_EQ(result.Err.find("reach"), std::string::npos) << result.Err;
        EXPECT_EQ(ReadFile(Temp / "backup.img"), "not a folder");
    }
}

} // namespace
} // namespace varnholt::test
