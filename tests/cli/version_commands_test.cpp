// SPDX-License-Identifier: GPL-3.0-or-later
// The commands on holds, approvals, a job's settings and a backup's versions.

#include "cli/version_commands.h"
#include "cli_test_support.h"
#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"
#include "sync/version_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace varnholt::test {
namespace {

using platform::CalendarTime;

// Converts a wall-clock time on the given day of December 2026 to UTC with UtcOfLocal, with
// seconds and milliseconds at zero; LocalMoment(13, 10) is 10:00 local time on 13 December.
platform::UtcTime LocalMoment(int day, int hour, int minute = 0) {
    return platform::UtcOfLocal(CalendarTime{2026, 12, day, hour, minute, 0, 0});
}

// The accepted forms put T, a lowercase t or a blank between date and time, and the seconds may be
// left out. A date alone becomes 23:59:59 with the flag set. 29 February passes in 2024 but not in
// 2026. Out-of-range fields, a bare hour, a zone suffix, single-digit fields and other orders all
// give nullopt.
TEST(RestoreTimeTest, ATimeIsReadAsLocalTimeAndADateAloneAsItsEnd) {
    const struct {
        const char* Text;
        std::optional<cli::RestoreTime> Expected;
    } cases[] = {
        {"2026-12-13T18:46:00", cli::RestoreTime{{2026, 12, 13, 18, 46, 0, 0}, false}},
        {"2026-12-13t18:46:07", cli::RestoreTime{{2026, 12, 13, 18, 46, 7, 0}, false}},
        {"2026-12-13 18:46:59", cli::RestoreTime{{2026, 12, 13, 18, 46, 59, 0}, false}},
        {"2026-12-13T18:46", cli::RestoreTime{{2026, 12, 13, 18, 46, 0, 0}, false}},
        {"2026-12-13", cli::RestoreTime{{2026, 12, 13, 23, 59, 59, 0}, true}},
        {"2024-02-29", cli::RestoreTime{{2024, 2, 29, 23, 59, 59, 0}, true}},
        {"2026-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-13T24:00:00", std::nullopt},
        {"2026-12-13T18:60", std::nullopt},
        {"2026-12-13T18", std::nullopt},
        {"2026-12-13T18:46:00Z", std::nullopt},
        {"2026-12-13T18:46:0", std::nullopt},
        {"13.12.2026", std::nullopt},
        {"2026-1-13", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    // Streaming the text names the failing case, since the loop itself gives no case name.
    for (const auto& c : cases)
        EXPECT_EQ(cli::ParseRestoreTime(c.Text), c.Expected) << c.Text;
    const cli::RestoreTime day{{2026, 12, 13, 23, 59, 59, 0}, true};
    // A day's end is the next midnight, not 23:59:59: MomentOf for 13 December with the flag set
    // equals 14 December 00:00 local.
    EXPECT_EQ(cli::MomentOf(day).Seconds, LocalMoment(14, 0).Seconds) << "the day's end";
    // Written back, a moment uses a blank instead of T and shows its seconds.
    EXPECT_EQ(cli::LocalTimeText(LocalMoment(13, 18, 46)), "2026-12-13 18:46:00");
}

// Source and Target are folders under Temp. FirstStamp and SecondStamp are set only by MakeStore,
// so they stay empty in any test that does not call it.
class VersionCommandsTest : public CliJobsTest {
protected:
    std::string Source() const { return Temp / "source"; }
    std::string Target() const { return Temp / "backup"; }

    // The source folder must exist before add. The ASSERT inside this void helper ends only the
    // helper, so the calling test goes on after a failed add.
    void AddJob() {
        std::filesystem::create_directories(Source());
        ASSERT_EQ(RunCli({"add", Source(), Target()}).Status, cli::ExitOk);
    }

    // A backup of three files whose source then lost two, a mass change for a job held at one
    // file and half of the backup.
    void LoseMostOfTheSource() {
        // Each file holds its own name as content, so a.txt holds "a.txt", which the held-job test
        // reads back from the target.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteFile(Source() + "/" + name, name);
        // With these limits, losing two of three files (two files, about 67 percent) is above both
        // one file and 50 percent.
        ASSERT_EQ(
            RunCli({"add", Source(), Target(), "--hold-files", "1", "--hold-percent", "50"}).Status,
            cli::ExitOk);
        // This first run copies all three files into the target before the deletions, so a later
        // run has two files to delete.
        ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);
        std::filesystem::remove(Source() + "/a.txt");
        std::filesystem::remove(Source() + "/b.txt");
    }

    // The store of two runs: at 10:00 a.txt ("one") was replaced by "two" and b.txt came in;
    // at 12:00 a.txt was deleted. The backup now holds b.txt alone.
    void MakeStore() {
        // MakeStore drives RunVersions directly instead of running backups, so the run times are
        // the fixed LocalMoment values that the listings below expect.
        WriteFile(Target() + "/a.txt", "one");
        RunVersions first;
        ASSERT_FALSE(first.Begin(Target(), LocalMoment(13, 10), 1));
        // a.txt is moved aside before "two" is written, so the kept version is "one"; with the
        // steps swapped, the version would hold "two".
        ASSERT_FALSE(first.MoveAside("a.txt", VersionEvent::Replaced));
        WriteFile(Target() + "/a.txt", "two");
        // The size 4 matches "bbbb", written right after.
        ASSERT_FALSE(first.RecordAdded("b.txt", 4, {0, 0}));
        WriteFile(Target() + "/b.txt", "bbbb");
        ASSERT_FALSE(first.Finish());
        // The stamp is read after Finish; the listings and the --run restores match it as the
        // run's name.
        FirstStamp = first.Stamp();
        RunVersions second;
        ASSERT_FALSE(second.Begin(Target(), LocalMoment(13, 12), 1));
        // This moves "two" aside as deleted and leaves b.txt alone in the target.
        ASSERT_FALSE(second.MoveAside("a.txt", VersionEvent::Deleted));
        ASSERT_FALSE(second.Finish());
        SecondStamp = second.Stamp();
    }

    std::string FirstStamp;
    std::string SecondStamp;
};

TEST_F(VersionCommandsTest, AddWritesTheJobsSettingsAndSaysWhatItKeeps) {
    std::filesystem::create_directories(Source());
    // --keep-days 0 turns versions off, yet --keep-versions 5 is still stored, as the settings
    // read back show.
    CliResult add = RunCli({"add", Source(), Target(), "--keep-days", "0", "--keep-versions", "5",
                            "--hold-files", "10", "--hold-percent", "100"});
    ASSERT_EQ(add.Status, cli::ExitOk) << add.Err;
    EXPECT_NE(add.Out.find("Keeps no versions (--keep-days 0)"), std::string::npos) << add.Out;
    JobSettings expected;
    expected.Keep = {0, 5};
    expected.Hold = {10, 100};
    EXPECT_EQ(ReadJobSettings(JobFile(), 1), expected);

    // An add without options prints the default of 30 days and writes no settings section for job
    // 2.
    CliResult plain = RunCli({"add", Temp / "other", Temp / "backup2"});
    ASSERT_EQ(plain.Status, cli::ExitOk) << plain.Err;
    EXPECT_NE(plain.Out.find("Keeps replaced and deleted files for 30 days"), std::string::npos)
        << plain.Out;
    EXPECT_EQ(ReadFile(JobSettingsPath(JobFile())).find("job 2"), std::string::npos)
        << "no options, no section";

    // The refused values mark the ranges: keep-days at least 0, hold-files at least 1,
    // hold-percent at most 100, and only whole numbers.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--keep-days", "-1"},
                                                  {"--hold-files", "0"},
                                                  {"--hold-percent", "101"},
                                                  {"--keep-versions", "x"}}) {
        std::vector<std::string> args{"add", Temp / "third", Temp / "backup3"};
        args.insert(args.end(), wrong.begin(), wrong.end());
        CliResult refused = RunCli(args);
        // Each refusal is a usage error, and its message names the option that was given.
        EXPECT_EQ(refused.Status, cli::ExitUsage) << wrong[0];
        EXPECT_NE(refused.Err.find(wrong[0] + " takes a whole number"), std::string::npos)
            << refused.Err;
    }
}

TEST_F(VersionCommandsTest, ATargetOfAnotherJobIsRefusedWithItsNumber) {
    AddJob();
    // A target inside job 1's target fails and names job 1.
    CliResult inside = RunCli({"add", Temp / "more", Target() + "/more"});
    EXPECT_EQ(inside.Status, cli::ExitFailed);
    EXPECT_NE(inside.Err.find("lies inside the target of backup #1"), std::string::npos)
        << inside.Err;
    // backup2 shares its text prefix with backup but lies beside it, so the job is accepted; the
    // check works on path components, not on string prefixes.
    EXPECT_EQ(RunCli({"add", Temp / "more", Target() + "2"}).Status, cli::ExitOk);
}

TEST_F(VersionCommandsTest, AHeldJobIsShownAndGoesOnceApproved) {
    LoseMostOfTheSource();
    // force without --yes succeeds, but the run below is still held.
    ASSERT_EQ(RunCli({"force", "1"}).Status, cli::ExitOk);

    CliResult held = RunCli({"run"});
    EXPECT_EQ(held.Status, cli::ExitFailed);
    EXPECT_NE(held.Err.find("Backup #1 is held, nothing changed"), std::string::npos) << held.Err;
    EXPECT_NE(held.Err.find("varnholt-cli approve 1"), std::string::npos) << held.Err;
    // The held run left the target as it was: a.txt still holds "a.txt".
    EXPECT_EQ(ReadFile(Target() + "/a.txt"), "a.txt");

    CliResult jobs = RunCli({"jobs"});
    std::istringstream lines(jobs.Out);
    std::string header;
    std::string row;
    std::getline(lines, header);
    std::getline(lines, row);
    // The first row after the header starts with job 1 and its H mark.
    EXPECT_TRUE(row.starts_with("1   H  M  7")) << jobs.Out;
    EXPECT_NE(jobs.Out.find("Backup #1 is held (H)"), std::string::npos) << jobs.Out;
    // The hold text stored in the job file appears word for word in the listing.
    EXPECT_NE(jobs.Out.find(*ReadHold(JobFile(), 1)), std::string::npos) << jobs.Out;

    CliResult approve = RunCli({"approve", "1"});
    EXPECT_EQ(approve.Status, cli::ExitOk) << approve.Err;
    EXPECT_NE(approve.Out.find("Backup #1 is approved"), std::string::npos) << approve.Out;
    CliResult run = RunCli({"run"});
    EXPECT_EQ(run.Status, cli::ExitOk) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Backup #1 finished."), std::string::npos) << run.Out;
    // Once approved, the run carries out the deletions.
    EXPECT_FALSE(std::filesystem::exists(Target() + "/a.txt"));
    // After that run, the held notice is gone.
    EXPECT_EQ(RunCli({"jobs"}).Out.find("is held"), std::string::npos);
}

TEST_F(VersionCommandsTest, RunAndForceWithYesApproveWhatTheyRun) {
    LoseMostOfTheSource();

    CliResult force = RunCli({"force", "1", "--yes"});
    EXPECT_EQ(force.Status, cli::ExitOk) << force.Err;
    EXPECT_NE(force.Out.find("approved"), std::string::npos) << force.Out;
    // TakeApproval finds an approval stored in the job file by force --yes.
    EXPECT_TRUE(TakeApproval(JobFile(), 1)) << "force --yes approved the job";

    // run --yes lets the held job through.
    CliResult run = RunCli({"run", "--yes"});
    EXPECT_EQ(run.Status, cli::ExitOk) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Backup #1 finished."), std::string::npos) << run.Out;
    EXPECT_FALSE(std::filesystem::exists(Target() + "/a.txt"));
}

TEST_F(VersionCommandsTest, VersionsListsTheRunsAndTheVersionsOfAPath) {
    AddJob();
    MakeStore();
    CliResult runs = RunCli({"versions", "1"});
    ASSERT_EQ(runs.Status, cli::ExitOk) << runs.Err;
    // The column header is matched exactly, blanks included, and so are the row layouts below.
    EXPECT_NE(runs.Out.find("Run                      Local time          Replaced Deleted Added"),
              std::string::npos)
        << runs.Out;
    // First run: a.txt replaced, b.txt added, at 10:00 local time.
    EXPECT_NE(runs.Out.find(FirstStamp + " 2026-12-13 10:00:00 1        0       1\n"),
              std::string::npos)
        << runs.Out;
    // Second run: a.txt deleted, at 12:00.
    EXPECT_NE(runs.Out.find(SecondStamp + " 2026-12-13 12:00:00 0        1       0\n"),
              std::string::npos)
        << runs.Out;

    CliResult versions = RunCli({"versions", "1", "a.txt"});
    ASSERT_EQ(versions.Status, cli::ExitOk) << versions.Err;
    // Both versions of a.txt are 3 bytes, "one" and "two".
    EXPECT_NE(versions.Out.find(FirstStamp + " replaced 3 B"), std::string::npos) << versions.Out;
    EXPECT_NE(versions.Out.find(SecondStamp + " deleted  3 B"), std::string::npos) << versions.Out;
    // A path without versions gets a message naming it.
    EXPECT_NE(RunCli({"versions", "1", "c.txt"}).Out.find("No versions of c.txt"),
              std::string::npos);
}

TEST_F(VersionCommandsTest, RestoreBringsBackTheStateAtATimeOrBeforeARun) {
    AddJob();
    MakeStore();
    // 11:00 lies between the runs, so the state after the first run comes back: a.txt as "two",
    // plus b.txt.
    CliResult at = RunCli({"restore", "1", "--at", "2026-12-13T11:00:00", "--to", Temp / "at"});
    ASSERT_EQ(at.Status, cli::ExitOk) << at.Err;
    EXPECT_EQ(TreeOf(Temp / "at"), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadFile(Temp / "at/a.txt"), "two");
    EXPECT_NE(at.Out.find("Restored 2 files and 0 folders into " + Temp / "at"), std::string::npos)
        << at.Out;

    // --run restores the state before that run, so a.txt is "one". Without --to, the result goes
    // beside the target in a folder named after the stamp. --path limits it to a.txt.
    CliResult run = RunCli({"restore", "1", "--run", FirstStamp, "--path", "a.txt"});
    ASSERT_EQ(run.Status, cli::ExitOk) << run.Err;
    const std::string beside = Target() + "-restored-before-" + FirstStamp;
    EXPECT_EQ(TreeOf(beside), std::set<std::string>{"a.txt"}) << "beside the target";
    EXPECT_EQ(ReadFile(beside + "/a.txt"), "one");

    // A date alone means its end, after both runs, so only b.txt comes back. The default folder is
    // named after the date.
    CliResult day = RunCli({"restore", "1", "--at", "2026-12-13"});
    ASSERT_EQ(day.Status, cli::ExitOk) << day.Err;
    EXPECT_EQ(TreeOf(Target() + "-restored-2026-12-13"), std::set<std::string>{"b.txt"});

    CliResult dry =
        RunCli({"restore", "1", "--at", "2026-12-13T11:00", "--to", Temp / "dry", "--dry-run"});
    ASSERT_EQ(dry.Status, cli::ExitOk) << dry.Err;
    // A dry run lists each file, reports the count in the conditional, and creates no folder.
    EXPECT_EQ(dry.Out, "file a.txt\nfile b.txt\nWould restore 2 files and 0 folders into " +
                           Temp / "dry" + ".\n");
    EXPECT_FALSE(std::filesystem::exists(Temp / "dry"));
}

TEST_F(VersionCommandsTest, RestoreIntoTheSourceNeedsAYesAndKeepsWhatItReplaces) {
    AddJob();
    MakeStore();
    // "mine" differs from the restored "two", so a.txt must be set aside; c.txt is not in the
    // backup at all.
    WriteFile(Source() + "/a.txt", "mine");
    WriteFile(Source() + "/c.txt", "see");
    const std::vector<std::string> args{"restore",          "1",    "--at",
                                        "2026-12-13T11:00", "--to", Source()};

    // Restoring into the job's source without --yes fails and leaves the source untouched.
    CliResult refused = RunCli(args);
    EXPECT_EQ(refused.Status, cli::ExitFailed);
    EXPECT_NE(refused.Err.find("needs --yes"), std::string::npos) << refused.Err;
    EXPECT_EQ(TreeOf(Source()), (std::set<std::string>{"a.txt", "c.txt"}));

    std::vector<std::string> yes = args;
    yes.push_back("--yes");
    CliResult restored = RunCli(yes);
    ASSERT_EQ(restored.Status, cli::ExitOk) << restored.Err;
    EXPECT_EQ(ReadFile(Source() + "/a.txt"), "two");
    EXPECT_EQ(ReadFile(Source() + "/b.txt"), "bbbb");
    EXPECT_EQ(ReadFile(Source() + "/c.txt"), "see") << "nothing is deleted";
    // The test finds the aside folder by its prefix, since it knows nothing of the rest of its
    // name.
    std::string aside;
    for (const auto& entry : std::filesystem::directory_iterator(Source()))
        if (entry.path().filename().string().starts_with("varnholt-replaced-"))
            aside = entry.path().string();
    ASSERT_FALSE(aside.empty()) << restored.Out;
    EXPECT_EQ(TreeOf(aside), std::set<std::string>{"a.txt"});
    EXPECT_EQ(ReadFile(aside + "/a.txt"), "mine");
    EXPECT_NE(restored.Out.find("1 files that the restore replaced are in " + aside),
              std::string::npos)
        << restored.Out;

    // A second restore finds a.txt already holding "two", so it sets nothing aside and leaves the
    // earlier aside folder as it was.
    CliResult again = RunCli(yes);
    ASSERT_EQ(again.Status, cli::ExitOk) << again.Err;
    EXPECT_EQ(again.Out.find("replaced"), std::string::npos)
        << "a file that is as restored already is left as it is: " << again.Out;
    EXPECT_EQ(ReadFile(aside + "/a.txt"), "mine");
}

TEST_F(VersionCommandsTest, EachNewCommandShowsItsUsageAndTheHelpListsThem) {
    for (const char* command : {"approve", "versions", "restore"}) {
        CliResult result = RunCli({command, "--help"});
        EXPECT_EQ(result.Status, cli::ExitOk) << command;
        EXPECT_TRUE(result.Out.starts_with(std::string("Usage: varnholt-cli ") + command))
            << result.Out;
    }
    const std::string help = RunCli({"--help"}).Out;
    for (const char* item :
         {"\n  approve ID\n", "\n  versions ID [PATH]\n", "\n  force ID [--yes]\n",
          "\n  run [-n|--dry-run [-v|--verbose]] [--yes] [-q|--quiet] [--json]\n",
          "\n  restore ID (--at TIME | --run STAMP) [--path PATH]\n", "--keep-days N",
          "--keep-versions N", "--hold-files N", "--hold-percent N"})
        EXPECT_NE(help.find(item), std::string::npos) << item;
    // Showing help must not create the job file.
    EXPECT_FALSE(stdfs::exists(JobFile()));
}

TEST_F(VersionCommandsTest, EveryMistakeIsToldPlainly) {
    AddJob();
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Message;
    } beforeStore[] = {
        {{"versions", "1"}, cli::ExitFailed, "backup #1 keeps no versions in"},
        {{"restore", "1", "--at", "2026-12-13"}, cli::ExitFailed, "keeps no versions"},
        {{"versions", "9"}, cli::ExitFailed, "there is no backup job #9"},
        {{"restore", "9", "--at", "2026-12-13"}, cli::ExitFailed, "there is no backup job #9"},
        {{"approve", "9"}, cli::ExitFailed, "there is no backup job #9"},
        {{"restore", "1"}, cli::ExitUsage, "give either --at TIME or --run STAMP"},
        {{"restore", "1", "--at", "2026-12-13", "--run", "x"}, cli::ExitUsage, "give either"},
        {{"restore", "1", "--at", "13.12.2026"}, cli::ExitUsage, "'13.12.2026' is no time"},
        {{"versions"}, cli::ExitUsage, "give one job ID"},
    };
    // Each mistake gets its own exit status, and its message goes to Err, not Out.
    for (const auto& c : beforeStore) {
        CliResult result = RunCli(c.Args);
        EXPECT_EQ(result.Status, c.Status) << c.Args[0] << " " << c.Message;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    }
    MakeStore();
    // 09:59 lies before the first run at 10:00, and the message gives that oldest run's local
    // time.
    CliResult early = RunCli({"restore", "1", "--at", "2026-12-13T09:59"});
    EXPECT_EQ(early.Status, cli::ExitFailed);
    EXPECT_NE(early.Err.find("that time lies before the oldest run kept (2026-12-13 10:00:00)"),
              std::string::npos)
        << early.Err;
    CliResult unknown = RunCli({"restore", "1", "--run", "2020-01-01T00-00-00.000Z"});
    EXPECT_EQ(unknown.Status, cli::ExitFailed);
    EXPECT_NE(unknown.Err.find("no run '2020-01-01T00-00-00.000Z' is kept"), std::string::npos)
        << unknown.Err;
    // zzz never existed in the backup, so the restore fails and does not make an empty folder.
    CliResult nothing = RunCli({"restore", "1", "--at", "2026-12-13", "--path", "zzz"});
    EXPECT_EQ(nothing.Status, cli::ExitFailed);
    EXPECT_NE(nothing.Err.find("the backup held nothing at zzz then"), std::string::npos)
        << nothing.Err;
    // A --to inside the target is refused like a job target inside another's.
    CliResult inside = RunCli({"restore", "1", "--at", "2026-12-13", "--to", Target() + "/x"});
    EXPECT_EQ(inside.Status, cli::ExitFailed);
    EXPECT_NE(inside.Err.find("overlaps the backup"), std::string::npos) << inside.Err;
}

} // namespace
} // namespace varnholt::test
