// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "cli/display_width.h"
#include "cli/json_line.h"
#include "cli_test_support.h"
#include "jobstore/dm_config.h"
#include "jobstore/instance_lock.h"
#include "jobstore/job_holds.h"
#include "platform/file_lock.h"
#include "platform/single_instance.h"
#include "scheduler/backup_thread.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/interrupt.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include "support/session_bus.h"
#endif

#include <algorithm>
#include <atomic>
#include <optional>
#include <sstream>
#include <thread>

namespace varnholt::test {
namespace {

// Adds one helper to the shared CLI fixture. Every test below drives the program only through
// RunCli and checks its exit status, its two output streams, and the job file or the backup
// folders it leaves behind.
class JobCommandsTest : public CliJobsTest {
protected:
    // Runs `daemon` for one pass, which a click on the status text asks for at once instead of
    // after 15 minutes, then stops it with the signal.
    static CliResult DaemonForOnePass(InterruptKind signal) {
        // The daemon ends only once the click is over: its thread must outlive the call.
        std::atomic<bool> clicked = false;
        // The clicker waits until the backup thread's count has dropped below TicksPerCount, which
        // shows the count-down has started. It then sets the count to zero, so the daemon's next
        // look ends the wait and a pass begins.
        std::thread clicker([&clicked] {
            // Made once the count-down runs, since the start of the run sets the count anew.
            auto counting = [] {
                // The atomic pointer is read once into a local, so the null check and the later
                // load of WaitCounter use the same thread object.
                TBackupThread* thread = BackupThread;
                return thread != nullptr && thread->WaitCounter.load() < TicksPerCount;
            };
            // The request alone, not the wake-up a click adds: the daemon is ended through a
            // signal, which orders nothing for the sanitizer between a wake-up's last touch of
            // the thread and its end. The thread looks at its count at least once a second.
            if (Eventually(counting))
                BackupThread.load()->WaitCounter = 0;
            // This is set even when Eventually gives up. The stop condition below then waits only
            // for a pass, not for a clicker that will never finish.
            clicked = true;
        });
        CliResult daemon;
        {
            // The signal is sent only after the clicker is done and at least one pass has
            // finished. So it never reaches the daemon while the clicker may still write to the
            // thread's count.
            InterruptWhen stop(signal, [&clicked] {
                TBackupThread* thread = BackupThread;
                return clicked && thread != nullptr && thread->PassCount.load() >= 1;
            });
            // Blocks until the signal ends the daemon. The block around it ends the interrupt
            // watcher before the clicker is joined.
            daemon = RunCli({"daemon"});
        }
        // Joined only after the daemon has returned. If the daemon ended without a pass, this
        // waits for Eventually in the clicker to give up.
        clicker.join();
        return daemon;
    }
};

TEST_F(JobCommandsTest, AddedJobsAreListedAsTheGridShowsThem) {
    // With no job added yet, the list prints its empty-list message instead of the grid.
    EXPECT_NE(RunCli({"jobs"}).Out.find("No backup jobs"), std::string::npos);

    // The first job gets ID 1. The listing below shows its defaults as mode M and 7 days.
    CliResult first = RunCli({"add", Temp / "photos", Temp / "backup/photos"});
    EXPECT_EQ(first.Status, cli::ExitOk) << first.Err;
    EXPECT_NE(first.Out.find("Added backup #1"), std::string::npos);
    // Blanks in a folder's name are kept as typed.
    stdfs::create_directories(Temp / "work  files");
    // The interval and the mode given here show up in the grid as "30" and "C", in place of the
    // defaults.
    CliResult second = RunCli(
        {"add", Temp / "work  files", Temp / "backup/work", "--interval", "30", "--mode=copy"});
    EXPECT_EQ(second.Status, cli::ExitOk) << second.Err;

    CliResult jobs = RunCli({"jobs"});
    EXPECT_EQ(jobs.Status, cli::ExitOk);
    std::istringstream lines(jobs.Out);
    std::string header;
    std::getline(lines, header);
    EXPECT_TRUE(header.starts_with("ID  S  M  Days  Source folder")) << header;
    EXPECT_NE(header.find("Target folder"), std::string::npos);
    EXPECT_TRUE(header.ends_with("Last update        Next run   Last result")) << header;
    // Each row is the ID, a blank status column, the mode and the days, padded to the header's
    // columns. The source folder is shown with a trailing slash added.
    EXPECT_NE(jobs.Out.find("\n1      M  7     " + Temp / "photos/"), std::string::npos)
        << jobs.Out;
    EXPECT_NE(jobs.Out.find("\n2      C  30    " + Temp / "work  files/"), std::string::npos)
        << jobs.Out;

    // The job file is CSV with every filled field quoted and CRLF line ends. An idle job's status
    // is a single space. Last update and Log stay empty before any run, and so do the unnamed
    // trailing fields.
    EXPECT_EQ(ReadFile(JobFile()),
              "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\",\"Last update\","
              "\"Log\",\r\n"
              "\"1\",\" \",\"M\",\"7\",\"" +
                  Temp / "photos/" + "\",\"" + Temp / "backup/photos/" +
                  "\",,,\r\n"
                  "\"2\",\" \",\"C\",\"30\",\"" +
                  Temp / "work  files/" + "\",\"" + Temp / "backup/work/" + "\",,,\r\n");
}

TEST_F(JobCommandsTest, JobListAlignsWideCharactersByTheColumnsTheyTake) {
    // "写真" (photos) takes four columns in six bytes; "Små" three in four.
    const std::string wide = Temp / "\xE5\x86\x99\xE7\x9C\x9F";
    const std::string accented = Temp / "Sm\xC3\xA5";
    ASSERT_EQ(RunCli({"add", wide, Temp / "backup/w"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"add", accented, Temp / "backup/a"}).Status, cli::ExitOk);
    CliResult jobs = RunCli({"jobs"});
    ASSERT_EQ(jobs.Status, cli::ExitOk);
    std::istringstream lines(jobs.Out);
    // For the header and for each job row, this holds the display width of the text in front of
    // where the target folder starts. If the columns line up, all three are equal.
    std::vector<std::size_t> targetColumn;
    for (std::string line; std::getline(lines, line);) {
        // Job rows are found by the start of their target path, and the header by its column
        // title. Any other line fails the assertion.
        std::size_t at = line.find(Temp / "backup/");
        if (at == std::string::npos)
            at = line.find("Target folder");
        ASSERT_NE(at, std::string::npos) << line;
        // Counting bytes instead of columns would put the wide row's target two places off and the
        // accented row's one place off, per the widths given above.
        targetColumn.push_back(cli::DisplayWidth(line.substr(0, at)));
    }
    // The header plus the two job rows.
    ASSERT_EQ(targetColumn.size(), 3u) << jobs.Out;
    EXPECT_EQ(targetColumn[1], targetColumn[0]) << jobs.Out;
    EXPECT_EQ(targetColumn[2], targetColumn[0]) << jobs.Out;
}

TEST_F(JobCommandsTest, EveryCommandShowsItsUsageForHelpAndDoesNothingElse) {
    for (const char* command :
         {"sync", "jobs", "log", "add", "remove", "force", "run", "daemon", "exclude", "include"}) {
        for (const char* help : {"--help", "-h"}) {
            CliResult result = RunCli({command, help});
            EXPECT_EQ(result.Status, cli::ExitOk) << command;
            // Both spellings of help must exit with success and print usage text that begins with
            // the command's own name.
            EXPECT_TRUE(result.Out.starts_with(std::string("Usage: varnholt-cli ") + command))
                << result.Out;
        }
    }
    // Not even `add --help` or `force --help` created the job file, so help touched no state.
    EXPECT_FALSE(stdfs::exists(JobFile()));
}

TEST_F(JobCommandsTest, ForceAndRemoveWorkOnTheNamedJob) {
    ASSERT_EQ(RunCli({"add", Temp / "one", Temp / "backup/one"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"add", Temp / "two", Temp / "backup/two"}).Status, cli::ExitOk);
    CliResult force = RunCli({"force", "2"});
    EXPECT_EQ(force.Status, cli::ExitOk) << force.Err;
    // A forced job's status field is written empty and unquoted (`,,`), unlike the quoted space of
    // an idle job.
    EXPECT_NE(ReadFile(JobFile()).find("\"2\",,\"M\""), std::string::npos)
        << "forced: empty status";

    CliResult remove = RunCli({"remove", "1"});
    EXPECT_EQ(remove.Status, cli::ExitOk) << remove.Err;
    std::string file = ReadFile(JobFile());
    // Removing job 1 deletes its row and leaves job 2 under its old ID. IDs are not renumbered.
    EXPECT_EQ(file.find("\"1\","), std::string::npos);
    EXPECT_NE(file.find("\"2\","), std::string::npos);
}

TEST_F(JobCommandsTest, ChangesGoBesideTheProcessThatRunsTheBackupsAndOnlyRunRefuses) {
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"add", Temp / "docs", Temp / "backup2"}).Status, cli::ExitOk);
    // As the desktop program or the daemon hold it while they run.
    platform::FileLock scheduler;
    bool held = false;
    // The test expects a false return together with held set, meaning this process now keeps the
    // scheduler lock as a running scheduler would.
    ASSERT_FALSE(TakeSchedulerLock(scheduler, held));
    ASSERT_TRUE(held);

    // Each change to the job list must still succeed while another process holds the lock.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"add", Temp / "more", Temp / "backup3"},
          {"remove", "1"},
          {"force", "2"}}) {
        CliResult result = RunCli(args);
        EXPECT_EQ(result.Status, cli::ExitOk) << args[0] << ": " << result.Err;
    }
    const std::string file = ReadFile(JobFile());
    EXPECT_EQ(file.find("\"1\","), std::string::npos) << file;
    // Job 1 is gone, job 2 carries the forced empty status, and the added job got ID 3 with idle
    // status and mode M.
    EXPECT_NE(file.find("\"2\",,\"M\""), std::string::npos) << "forced: " << file;
    EXPECT_NE(file.find("\"3\",\" \",\"M\""), std::string::npos) << file;

    // Only `run` needs the lock. It fails with a hint to stop the other process, and the job file
    // stays byte for byte as the changes left it.
    CliResult run = RunCli({"run"});
    EXPECT_EQ(run.Status, cli::ExitFailed);
    EXPECT_NE(run.Err.find("stop it first"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile(JobFile()), file) << "the run changed nothing";
}

TEST_F(JobCommandsTest, ABackupRunHeldInAnotherEnvironmentMakesRunRefuse) {
    // As cron, su or ssh leave it: no runtime folder at all, or another one.
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup"}).Status, cli::ExitOk);
    const std::string before = ReadFile(JobFile());
    stdfs::create_directories(Temp / "runtime-daemon");
    // The instance prefix is built from the temp folder's name, so tests in different temp folders
    // do not see each other's lock.
    const std::string prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";
    std::optional<ChildProcess> daemon;
    {
        // The variable is set only around the start of the child. The child takes the lock under
        // runtime-daemon, while this process afterwards sees another runtime folder or none.
        ScopedVariable runtime("XDG_RUNTIME_DIR", (Temp / "runtime-daemon").c_str());
        daemon.emplace(std::vector<std::string>{HoldSchedulerLockRole, prefix, Temp / "config",
                                                Temp / "release"});
    }
    std::string line;
    // The child prints "held" once it has the lock. Reading that line first makes sure every `run`
    // below meets a held lock.
    ASSERT_TRUE(daemon->ReadLine(line));
    ASSERT_EQ(line, "held");
    for (const char* here : {"none", "runtime-here"}) {
        SCOPED_TRACE(here);
        std::string folder = Temp / here;
        // A null value unsets the variable, as an environment with no runtime folder would have
        // it. The other case points it at a folder the child never used.
        ScopedVariable runtime("XDG_RUNTIME_DIR",
                               std::string(here) == "none" ? nullptr : folder.c_str());
        CliResult run = RunCli({"run"});
        EXPECT_EQ(run.Status, cli::ExitFailed);
        EXPECT_NE(run.Err.find("another Varnholt runs the backups"), std::string::npos) << run.Err;
    }
    // Neither refused run wrote to the job file.
    EXPECT_EQ(ReadFile(JobFile()), before);
    // The child waits for this file to appear and then releases the lock. Its exit status of 0
    // shows that it held the lock without trouble.
    WriteFile(Temp / "release", "");
    EXPECT_EQ(daemon->Wait(), 0) << daemon->Output();
}

TEST_F(JobCommandsTest, RunAfterAJobCutShortRunsEveryDueJobOnce) {
    for (const char* name : {"one", "two", "three"})
        WriteFile(Temp / name + "/a.txt", name);
    stdfs::create_directories(Temp / "backup");
    for (const char* name : {"one", "two", "three"})
        ASSERT_EQ(RunCli({"add", Temp / name, Temp / "backup" + std::string("/") + name}).Status,
                  cli::ExitOk);
    // The first run backs up all three jobs, so none of them is due afterwards.
    ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);
    // Job 2 cut short by the end of a run, then job 1 forced.
    {
        // The job file is edited directly here, outside the CLI. The block ends so that config is
        // destroyed before the next RunCli reads the file.
        TDmConfig config;
        config.LoadBackups();
        ASSERT_TRUE(config.KbmBackups.Locate("ID", 2));
        config.KbmBackups.Edit();
        // Status R with no last update stands for a job that a run ended part way through.
        config.KbmBackups.FieldByName("Status").SetAsString("R");
        config.KbmBackups.FieldByName("LastUpdate").Clear();
        config.KbmBackups.Post();
        config.SaveBackups();
    }
    ASSERT_EQ(RunCli({"force", "1"}).Status, cli::ExitOk);

    CliResult run = RunCli({"run"});
    EXPECT_EQ(run.Status, cli::ExitOk) << run.Err;
    std::size_t two = run.Out.find("Backup #2 finished.");
    std::size_t one = run.Out.find("Backup #1 finished.");
    EXPECT_NE(two, std::string::npos) << run.Out;
    EXPECT_NE(one, std::string::npos) << run.Out;
    // The job left running comes before the forced one, even though its ID is higher.
    EXPECT_LT(two, one) << "the job cut short first";
    // Job 3 ran in the first pass and was neither cut short nor forced, so this pass skips it.
    EXPECT_EQ(run.Out.find("Backup #3"), std::string::npos) << "not due" << run.Out;
    // Each due job ran exactly once: the next pass finds nothing to do.
    EXPECT_NE(RunCli({"run"}).Out.find("No backup job was due."), std::string::npos);
}

TEST_F(JobCommandsTest, RunMakesOnePassAndReportsEachJob) {
    WriteFile(Temp / "good/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup"); // the share; the job's own folder is made
    ASSERT_EQ(RunCli({"add", Temp / "good", Temp / "backup/good"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"add", Temp / "missing", Temp / "backup/missing"}).Status, cli::ExitOk);

    CliResult run = RunCli({"run"});
    // A single failed job is enough for the whole run to exit with ExitFailed.
    EXPECT_EQ(run.Status, cli::ExitFailed) << "a job failed";
    EXPECT_NE(run.Out.find("Backup #1 finished."), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("Backup #2 failed: source folder not reachable: " + Temp / "missing/"),
              std::string::npos)
        << run.Err;
    // The failure line went only to standard error, so standard output carries no "failed" at all.
    EXPECT_EQ(run.Out.find("failed"), std::string::npos) << "failures go to standard error";
    // The one file "alpha" is 5 bytes, so the summary counts 1 file copied and 5 bytes.
    EXPECT_NE(run.Out.find("folders 0, files 1, copied files 1, copied bytes 5 B (5)"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(ReadFile(Temp / "backup/good/a.txt"), "alpha");

    // The successful job is not due again; the failed one is tried at every pass.
    stdfs::create_directories(Temp / "missing");
    // Now that its source exists, job 2 runs and succeeds. Job 1 already succeeded and is skipped,
    // so this pass exits with ExitOk.
    CliResult again = RunCli({"run"});
    EXPECT_EQ(again.Status, cli::ExitOk) << again.Out << again.Err;
    EXPECT_EQ(again.Out.find("Backup #1"), std::string::npos) << again.Out;
    EXPECT_NE(again.Out.find("Backup #2 finished."), std::string::npos) << again.Out;

    // Both jobs have succeeded, so a third pass finds nothing due.
    CliResult idle = RunCli({"run"});
    EXPECT_EQ(idle.Status, cli::ExitOk);
    EXPECT_NE(idle.Out.find("No backup job was due."), std::string::npos) << idle.Out;
}

TEST_F(JobCommandsTest, ExcludeAndIncludeChangeThePatternsThatTheJobsRunsLeaveOut) {
    for (const char* file : {"data/a.tmp", "data/b.txt", "data/cache/c", "data/vm.iso"})
        WriteFile(Temp / file, "content");
    stdfs::create_directories(Temp / "backup");
    CliResult add = RunCli(
        {"add", Temp / "data", Temp / "backup/data", "--exclude", "*.tmp", "--exclude=cache/"});
    ASSERT_EQ(add.Status, cli::ExitOk) << add.Err;
    // `add` prints the patterns it stored, one per line and indented by two spaces, in the order
    // given.
    EXPECT_NE(add.Out.find("Backup #1 leaves out:\n  *.tmp\n  cache/\n"), std::string::npos)
        << add.Out;
    // Each job keeps its patterns in a file named after its ID.
    const std::string patterns = JobFolder() + "/excludes/1.ignore";

    // Each step runs one command, then checks its status, a piece of its message, and the full
    // patterns file afterwards.
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string File; // the patterns file afterwards
        std::string Told; // on Out for a success, on Err otherwise
    } steps[] = {
        {{"exclude", "1"},
         cli::ExitOk,
         "*.tmp\ncache/\n",
         "  *.tmp\n  cache/\nWhat is left out stays"},
        {{"exclude", "1", "*.iso", "my file.txt", "--delete-excluded"},
         cli::ExitOk,
         "#! delete_excluded = yes\n*.tmp\ncache/\n*.iso\nmy file.txt\n",
         "A mirror run deletes from the backup what is left out"},
        {{"include", "1", "*.tmp", "my file.txt"},
         cli::ExitOk,
         "#! delete_excluded = yes\ncache/\n*.iso\n",
         "  cache/\n  *.iso\n"},
        {{"include", "1", "*.TMP"},
         cli::ExitFailed,
         "#! delete_excluded = yes\ncache/\n*.iso\n",
         "backup #1 lists no pattern '*.TMP'"},
        {{"exclude", "1", "--keep-excluded"},
         cli::ExitOk,
         "cache/\n*.iso\n",
         "What is left out stays"},
        {{"exclude", "1", "file[0-9"},
         cli::ExitUsage,
         "cache/\n*.iso\n",
         "'file[0-9' is no pattern: its [ has no ]"},
        {{"include", "1"}, cli::ExitUsage, "cache/\n*.iso\n", "give the patterns to take out"},
        {{"exclude", "7", "*.iso"}, cli::ExitFailed, "cache/\n*.iso\n", "7"},
    };
    // The steps depend on each other. Each one starts from the patterns file that the step before
    // left.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Args[0] + " " + step.Args[1]);
        CliResult result = RunCli(step.Args);
        EXPECT_EQ(result.Status, step.Status) << result.Out << result.Err;
        // A success is reported on standard output and anything else on standard error. The step's
        // text is searched for only on the stream that fits its status.
        EXPECT_NE((step.Status == cli::ExitOk ? result.Out : result.Err).find(step.Told),
                  std::string::npos)
            << result.Out << result.Err;
        // The failing steps (an unknown pattern, a bad bracket, no patterns, an unknown job) must
        // leave the file exactly as it was.
        EXPECT_EQ(ReadFile(patterns), step.File);
    }

    CliResult run = RunCli({"run"});
    EXPECT_EQ(run.Status, cli::ExitOk) << run.Out << run.Err;
    // a.tmp was taken back out of the patterns, so it is copied along with b.txt.
    for (const char* file : {"a.tmp", "b.txt"})
        EXPECT_TRUE(stdfs::exists(stdfs::path(Temp / "backup/data") / file)) << file;
    // cache/ and *.iso are still listed, so the run leaves both out.
    for (const char* left : {"cache", "vm.iso"})
        EXPECT_FALSE(stdfs::exists(stdfs::path(Temp / "backup/data") / left)) << left;
    ASSERT_EQ(RunCli({"remove", "1"}).Status, cli::ExitOk);
    // Removing the job also deletes its patterns file.
    EXPECT_FALSE(stdfs::exists(patterns));
}

TEST_F(JobCommandsTest, SettingsLinesARunCannotUseAreToldOnErrAndInItsLog) {
    WriteFile(Temp / "data/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup/data"}).Status, cli::ExitOk);
    const std::string settings = (stdfs::path(JobFolder()) / "settings.ini").string();
    // The first line is in range. The second is 65, one above the allowed maximum of 64, so it is
    // refused.
    WriteFile(settings, "transfers=8\ntransfers=65\n");
    // The warning names the file and the refused line's number and text, and says that the setting
    // falls back to its default.
    const std::string refusal = settings + " line 2: \"transfers=65\" is not " +
                                "used: out of range 1 to 64; transfers takes its default";

    CliResult run = RunCli({"run"});
    // A refused setting does not fail the run: the job still finishes and copies its file.
    EXPECT_EQ(run.Status, cli::ExitOk) << run.Err;
    EXPECT_NE(run.Out.find("Backup #1 finished."), std::string::npos) << run.Out;
    // Standard error holds this one warning and nothing else.
    EXPECT_EQ(run.Err, "varnholt-cli: warning: " + refusal + "\n");
    EXPECT_EQ(ReadFile(Temp / "backup/data/a.txt"), "alpha");
    CliResult log = RunCli({"log", "1"});
    // The same refusal is kept in the job's log, so it can still be read after the run.
    EXPECT_NE(log.Out.find(refusal + "\n"), std::string::npos) << log.Out;
}

TEST_F(JobCommandsTest, InterruptedRunLeavesTheJobRunningInTheFile) {
    if (RanInOwnConsole())
        return;
    // Thousands of small files keep the run copying long enough for the key press, which comes
    // after the first copied file, to land in the middle of the job.
    for (int i = 0; i < 3000; ++i)
        WriteFile(Temp / ("big/f" + std::to_string(i)), "data");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "big", Temp / "backup/big"}).Status, cli::ExitOk);
    CliResult run;
    {
        InterruptWhen press(InterruptKind::Key,
                            [] { return SyncProgress.CopiedFiles.load() >= 1; });
        run = RunCli({"run"});
    }
    // An interrupted run exits with its own status, not success or failure.
    EXPECT_EQ(run.Status, cli::ExitInterrupted) << run.Out << run.Err;
    EXPECT_NE(ReadFile(JobFile()).find("\"1\",\"R\",\"M\""), std::string::npos)
        << "the job cut short stays running, so the next start resumes it";
}

TEST_F(JobCommandsTest, DaemonRunsPassesUntilTerminatedThenSaves) {
    if (RanInOwnConsole())
        return;
    WriteFile(Temp / "docs/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "docs", Temp / "backup/docs"}).Status, cli::ExitOk);
    // The end signal reaches the daemon only after it has run one pass.
    const CliResult daemon = DaemonForOnePass(InterruptKind::End);
    EXPECT_EQ(daemon.Status, cli::ExitOk) << daemon.Err;
    EXPECT_NE(daemon.Out.find("Backup #1 is running"), std::string::npos) << daemon.Out;
    EXPECT_NE(daemon.Out.find("Backup #1 finished."), std::string::npos) << daemon.Out;
    // The daemon ends normally on the signal and reports that it saved the job list.
    EXPECT_NE(daemon.Out.find("Stopped; the job list is saved."), std::string::npos) << daemon.Out;
    EXPECT_EQ(ReadFile(Temp / "backup/docs/a.txt"), "alpha");
    // After its pass the job is idle again, with the quoted space status.
    EXPECT_NE(ReadFile(JobFile()).find("\"1\",\" \",\"M\""), std::string::npos);
}

// The last columns of the list tell how each job's last run went and when it runs next.
TEST_F(JobCommandsTest, JobsShowTheLastResultAndTheNextRun) {
    WriteFile(Temp / "good/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup");
    for (const char* name : {"good", "missing", "held"})
        ASSERT_EQ(RunCli({"add", Temp / name, Temp / "backup" + std::string("/") + name}).Status,
                  cli::ExitOk);
    // Before any run, each job's next run reads "next check" and its last result "never ran".
    CliResult before = RunCli({"jobs"});
    EXPECT_NE(before.Out.find("Next run   Last result\n"), std::string::npos) << before.Out;
    EXPECT_NE(before.Out.find("next check never ran\n"), std::string::npos) << before.Out;

    // The held job's source gets a file here, so its run succeeds before the hold is written.
    WriteFile(Temp / "held/a.txt", "alpha");
    RunCli({"run"});
    // The test expects a false return when the hold is written for job 3.
    ASSERT_FALSE(WriteHold(JobFile(), 3, "Held: the source looks wrong\n"));
    const std::string missing = "source folder not reachable: " + Temp / "missing/";
    const struct {
        int Id;
        std::string Result;
        std::string Reason;
        // Only the failed job is due at the next check, since a failed job is tried again at every
        // pass.
        bool DueNow;
    } cases[] = {
        {1, "ok", "", false},
        {2, "failed", missing, true},
        {3, "held", "Held: the source looks wrong", false},
    };
    CliResult jobs = RunCli({"jobs"});
    CliResult json = RunCli({"jobs", "--json"});
    std::istringstream objects(json.Out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        // The text list shows "result: reason" only for a failed job. An ok job has no reason, and
        // a held job shows only the word held.
        const std::string shown = c.Reason.empty() || c.Result == "held"
                                      ? c.Result + "\n"
                                      : c.Result + ": " + c.Reason + "\n";
        EXPECT_NE(jobs.Out.find(shown), std::string::npos) << jobs.Out;
        std::string object;
        // The JSON output has one object per line, in job order, so each case reads the next line.
        ASSERT_TRUE(std::getline(objects, object));
        EXPECT_TRUE(object.starts_with("{\"id\":" + std::to_string(c.Id) + ",")) << object;
        EXPECT_NE(
            object.find("\"result\":\"" + c.Result + "\",\"reason\":" + cli::JsonString(c.Reason)),
            std::string::npos)
            << object;
        // The due check runs both ways: the failed job must show "next check", and the other two
        // must not.
        EXPECT_EQ(object.find("\"next_run\":\"next check\"") != std::string::npos, c.DueNow)
            << object;
    }
}

// `log` keeps the last ten runs of a job, newest first, each with its start, result and
// counters; --run N shows one of them.
TEST_F(JobCommandsTest, LogKeepsTheLastTenRunsAndShowsAnyOne) {
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "data", Temp / "backup/data"}).Status, cli::ExitOk);
    // Eleven failing runs and one successful run make twelve, two more than the log keeps.
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(RunCli({"run"}).Status, cli::ExitFailed) << "the source is not there yet";
    WriteFile(Temp / "data/a.txt", "alpha");
    ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);

    CliResult log = RunCli({"log", "1"});
    EXPECT_EQ(log.Status, cli::ExitOk);
    std::size_t runs = 0;
    // Counts each "Run " in the output. Moving one past each match keeps a match from being
    // counted twice.
    for (std::size_t at = 0; (at = log.Out.find("Run ", at)) != std::string::npos; ++at)
        ++runs;
    // Only ten runs are listed. The two oldest failed runs are gone.
    EXPECT_EQ(runs, 10u) << log.Out;
    // Runs are numbered newest first, so Run 1 is the last, successful run.
    EXPECT_TRUE(log.Out.starts_with("Run 1: ")) << log.Out;
    EXPECT_EQ(log.Out.find("|||"), std::string::npos) << log.Out;

    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Shown; // in Out, or in Err for a refusal
    } cases[] = {
        {{"--run", "1"}, cli::ExitOk, ", ok; checked 1 files, copied 1 (5 B), deleted 0\n"},
        {{"--run=2"}, cli::ExitOk, ", failed; checked 0 files"},
        {{"--run", "10"}, cli::ExitOk, "source folder not reachable: " + Temp / "data/\n"},
        {{"--run", "11"}, cli::ExitUsage, "--run takes a whole number from 1 to 10, not '11'"},
        {{"--run", "0"}, cli::ExitUsage, "--run takes a whole number from 1 to 10, not '0'"},
        {{"--run", "1", "--json"}, cli::ExitOk, "{\"event\":\"run\",\"run\":1,\"started\":\""},
        {{"--run", "2", "--json"},
         cli::ExitOk,
         "\n{\"event\":\"log\",\"kind\":\"reason\",\"text\":\"source folder not reachable: "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"log", "1"};
        // Each case's options are appended to `log 1`, so args[2] is the first option, which the
        // trace names.
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(args[2]);
        CliResult one = RunCli(args);
        EXPECT_EQ(one.Status, c.Status) << one.Err;
        const std::string& where = c.Status == cli::ExitOk ? one.Out : one.Err;
        EXPECT_NE(where.find(c.Shown), std::string::npos) << where;
    }
    // --run N shows only that one run, labelled with its number.
    EXPECT_TRUE(RunCli({"log", "1", "--run", "1"}).Out.starts_with("Run 1: "));
    EXPECT_TRUE(RunCli({"log", "1", "--run", "3"}).Out.starts_with("Run 3: "));
}

#ifndef _WIN32
// A failed scheduled run starts settings.ini's on_failure program with the job and the reason
// in its environment, its words as written, and no shell that could read the reason as a
// command.
TEST_F(JobCommandsTest, FailedRunStartsTheOnFailureCommandWithoutAShell) {
    const std::string hook = Temp / "on failure.sh";
    // The hook writes its argument count and first argument to the file named by its second
    // argument. It then appends the two VARNHOLT_ variables, sorted by name.
    WriteFile(hook, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$2\"\n"
                    "env | grep -E '^VARNHOLT_(JOB_ID|REASON)=' | sort >> \"$2\"\n");
    stdfs::permissions(hook, stdfs::perms::owner_all);
    const std::string record = Temp / "record.txt";
    stdfs::create_directories(Temp / "backup");
    // A shell would run this folder name as a command, so the name itself shows whether a shell
    // was used.
    const std::string source = Temp / "$(touch touched)";
    ASSERT_EQ(RunCli({"add", source, Temp / "backup/data"}).Status, cli::ExitOk);
    WriteFile((stdfs::path(JobFolder()) / "settings.ini").string(),
              "on_failure = '" + hook + "' \"a  $HOME `b`\" " + record + "\n");

    const stdfs::path before = stdfs::current_path();
    // If a shell expanded the reason, the touch in the source name would create its file in this
    // folder.
    stdfs::current_path(Temp.Path()); // where a shell's touch would leave its file
    CliResult run = RunCli({"run"});
    stdfs::current_path(before);
    EXPECT_EQ(run.Status, cli::ExitFailed);
    // Two arguments arrive. The first keeps its two blanks, $HOME and backticks exactly as
    // written, and the reason reaches the hook through the environment.
    EXPECT_EQ(ReadFile(record), "2\na  $HOME `b`\nVARNHOLT_JOB_ID=1\n"
                                "VARNHOLT_REASON=source folder not reachable: " +
                                    source + "/\n");
    EXPECT_FALSE(stdfs::exists(Temp / "touched"));

    // A run that goes through starts nothing.
    stdfs::remove(record);
    stdfs::create_directories(source);
    WriteFile(source + "/a.txt", "a");
    // With the source now in place, the run succeeds and the hook is not started.
    ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);
    EXPECT_FALSE(stdfs::exists(record));
}
#endif

// run --json, and its dry run, give one object a line: the jobs, their steps, their results.
TEST_F(JobCommandsTest, RunAndItsDryRunGiveJsonObjects) {
    WriteFile(Temp / "good/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "good", Temp / "backup/good"}).Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"add", Temp / "missing", Temp / "backup/missing"}).Status, cli::ExitOk);
    const std::string missing = "source folder not reachable: " + Temp / "missing/";
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Objects; // each the start of one line, in this order
    } cases[] = {
        {{"run", "-n", "--json"},
         {"{\"event\":\"job\",\"job\":1,",
          "{\"event\":\"step\",\"action\":\"copy\",\"path\":\"a.txt\"}",
          "{\"event\":\"summary\",\"dry_run\":true,\"ok\":true,", "{\"event\":\"job\",\"job\":2,",
          "{\"event\":\"summary\",\"dry_run\":true,\"ok\":false,",
          "{\"event\":\"log\",\"kind\":\"reason\",\"text\":" + cli::JsonString(missing) + "}"}},
        {{"run", "--json"},
         {"{\"event\":\"started\",\"job\":1}",
          "{\"event\":\"finished\",\"job\":1,\"result\":\"ok\"}",
          "{\"event\":\"started\",\"job\":2}",
          "{\"event\":\"finished\",\"job\":2,\"result\":\"failed\",\"reason\":" +
              cli::JsonString(missing) + "}",
          "{\"event\":\"log\",\"kind\":\"reason\",\"text\":" + cli::JsonString(missing) + "}",
          "{\"event\":\"summary\",\"ok\":false,"}},
    };
    // Every case fails because of job 2's missing source.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[1]);
        CliResult result = RunCli(c.Args);
        EXPECT_EQ(result.Status, cli::ExitFailed);
        std::istringstream lines(result.Out);
        std::size_t next = 0;
        for (std::string line; std::getline(lines, line);) {
            // Every line of standard output must be a single JSON event object.
            EXPECT_TRUE(line.starts_with("{\"event\":\"") && line.ends_with("}")) << line;
            // The expected objects are matched in order as starts of lines, with other lines
            // allowed in between. next counts how many have been found so far.
            if (next < c.Objects.size() && line.starts_with(c.Objects[next]))
                ++next;
        }
        EXPECT_EQ(next, c.Objects.size())
            << "missing: " << c.Objects[std::min(next, c.Objects.size() - 1)] << "\n"
            << result.Out;
        EXPECT_NE(result.Err.find(missing), std::string::npos) << "failures go to Err as ever";
    }
}

#ifndef _WIN32
// The service tells a failed run on the desktop, where the session has a notification service.
TEST_F(JobCommandsTest, DaemonShowsAFailedRunAsADesktopNotification) {
    SessionBus bus;
    // The test needs its own session bus. The daemon is pointed at it through the variable below.
    ASSERT_FALSE(bus.Address().empty());
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str());
    // The notification service on this bus records what it is asked to show, so the test can read
    // it back.
    NotificationService service(bus.Address());
    ASSERT_TRUE(service.Running());
    ASSERT_EQ(RunCli({"add", Temp / "missing", Temp / "backup/missing"}).Status, cli::ExitOk);
    // Hangup stops the daemon as the end signal does in the daemon test above, and it too exits
    // with success.
    const CliResult daemon = DaemonForOnePass(InterruptKind::Hangup);
    EXPECT_EQ(daemon.Status, cli::ExitOk) << daemon.Err;
    EXPECT_NE(daemon.Err.find("Backup #1 failed: source folder not reachable"), std::string::npos)
        << daemon.Err;
    const std::vector<ReceivedNotification> shown = service.Received();
    // The single failed pass produces exactly one notification.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Summary, "Backup #1 failed");
    EXPECT_EQ(shown[0].Body, "source folder not reachable: " + Temp / "missing/");
}
#endif

// The daemon run on a thread of the test, as the service runs it; stopped as SIGTERM stops it.
class RunningDaemon {
public:
    // Result is declared before Runner, so it is constructed before the thread starts and can
    // write to it.
    RunningDaemon() : Runner([this] { Result = RunCli({"daemon"}); }) {}
    // The destructor stops the daemon, so the thread is never left joinable when this object is
    // destroyed.
    ~RunningDaemon() { Stop(); }

    // The daemon's backup thread, once it runs.
    TBackupThread* Thread() {
        TBackupThread* thread = nullptr;
        // Eventually polls until the daemon has published its backup thread. If it gives up, null
        // is returned.
        Eventually([&] { return (thread = BackupThread.load()) != nullptr; });
        return thread;
    }
    // After the first call Runner is no longer joinable, so a repeated call, such as the one from
    // the destructor, only returns the kept result.
    const CliResult& Stop() {
        if (Runner.joinable()) {
            if (TBackupThread* thread = Thread())
                thread->Terminate();
            // Result is read only after the join, once the runner thread has finished writing it.
            Runner.join();
        }
        return Result;
    }

private:
    CliResult Result;
    std::thread Runner;
};

TEST_F(JobCommandsTest, ChangesMadeWhileTheDaemonRunsAreRunByItAndNoneIsLost) {
    for (const char* name : {"one", "two", "three"})
        WriteFile(Temp / name + "/a.txt", name);
    stdfs::create_directories(Temp / "backup");
    auto add = [&](const char* name) {
        return RunCli({"add", Temp / name, Temp / "backup" + std::string("/") + name});
    };
    ASSERT_EQ(add("one").Status, cli::ExitOk);
    ASSERT_EQ(add("two").Status, cli::ExitOk);
    ASSERT_EQ(RunCli({"run"}).Status, cli::ExitOk);
    // Emptying the backup folder after the first run means any copy found later was made by the
    // daemon's pass.
    stdfs::remove_all(Temp / "backup");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"force", "1"}).Status, cli::ExitOk); // due, until it is removed

    RunningDaemon daemon;
    TBackupThread* thread = daemon.Thread();
    ASSERT_NE(thread, nullptr);
    // Waits until the daemon holds the scheduler lock, so the changes below are made while it is
    // the one running the backups.
    ASSERT_TRUE(Eventually([&] { return thread->RunsBackups(); }));
    CliResult added = add("three");
    EXPECT_EQ(added.Status, cli::ExitOk) << added.Err;
    CliResult removed = RunCli({"remove", "1"});
    EXPECT_EQ(removed.Status, cli::ExitOk) << removed.Err;
    CliResult forced = RunCli({"force", "2"});
    EXPECT_EQ(forced.Status, cli::ExitOk) << forced.Err;

    // Asks for a pass at once, instead of waiting out the daemon's count-down.
    thread->CheckNow();
    ASSERT_TRUE(Eventually([&] { return thread->PassCount >= 1; })) << "no pass came";
    const CliResult& result = daemon.Stop();
    EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
    // The daemon picked up the removal before its pass, so forced job 1 was dropped instead of
    // run.
    EXPECT_FALSE(stdfs::exists(Temp / "backup/one")) << "the removed job did not run";
    EXPECT_EQ(ReadFile(Temp / "backup/two/a.txt"), "two") << "the forced job ran";
    EXPECT_EQ(ReadFile(Temp / "backup/three/a.txt"), "three") << "the added job ran";
    const std::string file = ReadFile(JobFile());
    EXPECT_EQ(file.find("\"1\","), std::string::npos) << file;
    // The forced job and the new job both ran and are idle again, and both rows were saved.
    EXPECT_NE(file.find("\"2\",\" \",\"M\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"3\",\" \",\"M\""), std::string::npos) << file;
}

TEST_F(JobCommandsTest, ADaemonStartedWhileAnotherRunsTheBackupsWaitsAndTakesOver) {
    WriteFile(Temp / "docs/a.txt", "alpha");
    stdfs::create_directories(Temp / "backup");
    ASSERT_EQ(RunCli({"add", Temp / "docs", Temp / "backup/docs"}).Status, cli::ExitOk);
    // The lock is held inside an optional so that reset can release it part way through the test.
    std::optional<platform::FileLock> desktop;
    desktop.emplace();
    bool held = false;
    ASSERT_FALSE(TakeSchedulerLock(*desktop, held));
    ASSERT_TRUE(held);

    RunningDaemon daemon;
    TBackupThread* thread = daemon.Thread();
    ASSERT_NE(thread, nullptr);
    // Waits until the daemon reports that another process runs the backups, with the lock still
    // held here.
    ASSERT_TRUE(Eventually([] { return SyncProgress.StatusText.Get() == ScheduledElsewhereText; }));
    EXPECT_FALSE(thread->RunsBackups());
    // A check asked for while the lock is still held must not start a pass.
    thread->CheckNow();
    desktop.reset();
    // Releasing the lock lets the waiting daemon take it over.
    ASSERT_TRUE(Eventually([&] { return thread->RunsBackups(); })) << "not taken over";
    // With the lock taken, a new check request starts the pass that backs up the file.
    thread->CheckNow();
    ASSERT_TRUE(Eventually([&] { return thread->PassCount >= 1; })) << "no pass came";
    const CliResult& result = daemon.Stop();
    EXPECT_EQ(result.Status, cli::ExitOk) << result.Err;
    EXPECT_NE(result.Out.find("this one waits and takes over when it ends"), std::string::npos)
        << result.Out;
    EXPECT_NE(result.Out.find("run here now"), std::string::npos) << result.Out;
    EXPECT_EQ(ReadFile(Temp / "backup/docs/a.txt"), "alpha");
}

} // namespace
} // namespace varnholt::test
