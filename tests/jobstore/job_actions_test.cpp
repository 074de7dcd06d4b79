// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_store_support.h"
#include "jobstore/job_actions.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// These are the exact refusal texts that CheckNewJobFolders returns; each case expects the text of
// the first check that fails, or nothing when the folders are accepted.
constexpr const char* TargetInside =
    "the target folder lies inside the source folder, so the backup would copy itself";
constexpr const char* SourceInside =
    "the source folder lies inside the target folder, so mirroring would delete it";

// Windows folders ignore letter case: a target inside the source in another case is inside it
// there.
#ifdef _WIN32
constexpr const char* CaseOnlyInsideError = TargetInside;
#else
// Elsewhere the two spellings name two different folders, so this pair is accepted.
constexpr const char* CaseOnlyInsideError = "";
#endif

// The empty pair is too short on both sides, yet the source's refusal is the one given, so the
// source is checked first. A trailing separator does not count when folders are compared: "/data/"
// and "/data" are one folder, while "/data" and "/data2" only share their first characters and are
// accepted. The root passes the length check, which "ab" fails, and then holds any absolute
// target.
TEST(JobActionsTest, NewJobFolderChecksInTheirOrder) {
    const struct {
        const char* Source;
        const char* Target;
        const char* Message;
    } cases[] = {
        {"/data", "/data/backup", TargetInside},
        {"/data/sub", "/data", SourceInside},
        {"/data/", "/data", SamePathError},
        {"/data", "/data", SamePathError},
        {"/data", "/data2", ""}, // a name that begins with the other's is another folder
        {"/srv/data2", "/srv/data", ""},
        {"/", "/mnt/backup", TargetInside}, // every absolute folder lies inside the root
        {"", "/mnt/backup", SourceTooShortError},
        {"ab", "/mnt/backup", SourceTooShortError},
        {"/data", "/mnt/b", ""},
        {"/data", "/mnt/", TargetTooShortError},
        {"/data", "", TargetTooShortError},
        {"", "", SourceTooShortError},
        {"/home/Data", "/home/data/backup", CaseOnlyInsideError},
        {"/srv/photos", "/mnt/nas/photos", ""},
        {"/srv/my photos", "/mnt/nas/my  photos", ""}, // blanks inside are kept as any name
    };
    // Each failing case names its pair, since many cases expect the same text.
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewJobFolders(Native(c.Source), Native(c.Target)), c.Message)
            << "'" << c.Source << "' -> '" << c.Target << "'";
}

// Win32 reads a path without the blanks at the end of its last name, so there a folder is
// found for such a text: the one without them.
#ifndef _WIN32
TEST(JobActionsTest, ABlankAtEitherEndIsKeptOnlyWhereAFolderHasThatName) {
    // These cases need real folders, because the hint about the trimmed text is added only when
    // that text names a folder that exists.
    TempFolder temp;
    stdfs::create_directories(temp / "photos");
    stdfs::create_directories(temp / "share");
    // A folder whose name really ends in a blank, so a text ending in that blank names it and is
    // accepted as typed.
    stdfs::create_directories(temp / "spaced ");
    const std::string photos = temp / "photos";
    // A refusal is built from parts: which path and which end, the text in quotes with its blanks,
    // and, when the trimmed text is a folder, the hint that names it.
    const std::string noFolder = " with a blank, and no folder has that name: \"";
    const std::string hint = "; without the blank it names the folder \"" + photos + "\"";
    const struct {
        const char* Name;
        std::string Source;
        std::string Target;
        std::string Message;
    } cases[] = {
        {"end blank, the trimmed folder is there", photos + " ", temp / "share/photos",
         "Source path ends" + noFolder + photos + " \"" + hint},
        {"end tab", photos + "\t", temp / "share/photos",
         "Source path ends" + noFolder + photos + "\t\"" + hint},
        {"leading blank", " " + photos, temp / "share/photos",
         "Source path begins" + noFolder + " " + photos + "\"" + hint},
        {"end blank on a target that is not there yet", photos, temp / "share/photos ",
         "Target path ends" + noFolder + temp / "share/photos " + "\""},
        {"told before the overlap", photos, photos + "/x ",
         "Target path ends" + noFolder + photos + "/x \""},
        {"blanks inside", temp / "my  photos", temp / "share/my photos", ""},
        {"a folder whose name ends with a blank", temp / "spaced ", temp / "share/spaced", ""},
    };
    // The blank checks come before the overlap check: in the fifth case the target lies inside the
    // source, yet the refusal is about its end blank. The target that does not exist yet gets no
    // hint, because nothing lies at its trimmed text either. A tab counts like a blank, and blanks
    // inside a name are not refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CheckNewJobFolders(c.Source, c.Target), c.Message);
    }
    // Text with visible characters comes back untouched, its outer blanks included, while text
    // made only of blanks and line ends comes back empty.
    EXPECT_EQ(FolderTextAsTyped(" " + photos + "  "), " " + photos + "  ");
    EXPECT_EQ(FolderTextAsTyped(" \t\r\n"), "");
}
#endif

#ifdef _WIN32
// With only Data on disk, data/x lies inside it, DATA/x holds data, and the two spellings are one
// folder, so the comparison ignores letter case here.
TEST(JobActionsTest, LetterCaseNeverCountsInWindowsFolders) {
    TempFolder temp;
    stdfs::create_directories(temp / "Data");
    const struct {
        std::string Source;
        std::string Target;
        const char* Message;
    } cases[] = {
        {temp / "Data", temp / "data/x", TargetInside},
        {temp / "DATA/x", temp / "data", SourceInside},
        {temp / "Data", temp / "data", SamePathError},
        {temp / "Data", temp / "Backup", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewJobFolders(c.Source, c.Target), c.Message)
            << "'" << c.Source << "' -> '" << c.Target << "'";
}
#else
// Data and data both exist, so they are separate folders and neither is refused, while Data/x
// still lies inside Data. PHOTOS is a link to photos, and the check follows it: PHOTOS/backup does
// not exist, yet it is found inside photos, and PHOTOS/2024 is found to lie inside the target
// photos.
TEST(JobActionsTest, LetterCaseCountsWhereTheFileSystemTellsItApart) {
    TempFolder temp;
    stdfs::create_directories(temp / "Data");
    stdfs::create_directories(temp / "data");
    // A folder reached under either spelling, as on a file system that ignores case.
    stdfs::create_directories(temp / "photos");
    // The link's target is relative, so it resolves to photos beside the link in the temporary
    // folder.
    stdfs::create_directory_symlink("photos", temp / "PHOTOS");
    const struct {
        std::string Source;
        std::string Target;
        const char* Message;
    } cases[] = {
        {temp / "Data", temp / "data/x", ""},
        {temp / "data/x", temp / "Data", ""},
        {temp / "Data", temp / "Data/x", TargetInside},
        {temp / "photos", temp / "PHOTOS/backup", TargetInside},
        {temp / "PHOTOS/2024", temp / "photos", SourceInside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckNewJobFolders(c.Source, c.Target), c.Message)
            << "'" << c.Source << "' -> '" << c.Target << "'";
}
#endif

// Trimming takes control characters as well as blanks from both ends, so a control character
// between two blanks leaves nothing, while the blank inside "/data dir" stays.
TEST(JobActionsTest, TrimRemovesBlanksAndControlCharactersAtBothEnds) {
    EXPECT_EQ(TrimFolderText("  \t/data dir \r\n"), "/data dir");
    EXPECT_EQ(TrimFolderText(" \x01 "), "");
}

// A text reads as a whole signed 32-bit number or gives 7. Leading blanks and a sign are allowed,
// but a trailing blank is not. $, x, 0x and 0X mark hexadecimal, so "$10" is 16 and "-$10" is -16.
// 2147483647 fits and one more gives 7, while -2147483648 fits and one less gives 7. A lone "$", a
// blank after the sign and an exponent all give 7.
TEST(JobActionsTest, IntervalTextReadsAsWholeNumberOrSeven) {
    const struct {
        const char* Text;
        std::int32_t Days;
    } cases[] = {
        {"14", 14},         {"abc", 7},
        {"14 ", 7},         {"", 7},
        {"-1", -1},         {"0", 0},
        {"  30", 30},       {"+5", 5},
        {"$10", 16},        {"x1F", 31},
        {"0x1f", 31},       {"0X10", 16},
        {"-$10", -16},      {"2147483647", 2147483647},
        {"2147483648", 7},  {"-2147483648", -2147483647 - 1},
        {"-2147483649", 7}, {"1e3", 7},
        {"$", 7},           {"- 1", 7},
    };
    // Each failing text is printed in quotes so that blanks in it stay visible.
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntervalText(c.Text), c.Days) << "'" << c.Text << "'";
}

// This fixture adds nothing, and its tests use JobStoreTest's Store and temporary folder.
class JobActionsStoreTest : public JobStoreTest {};

// AddBackupJob returns the new job's ID, counting from 1, and stores both folders ending in a
// separator. Its last argument gives mode M when true and C when false. A Dump shows each field
// quoted, or - when empty, in the order ID, status, mode, days, source, target, last update, log.
TEST_F(JobActionsStoreTest, AddForceAndRemoveChangeTheTableAndTheFile) {
    TDmConfig& config = *Store;
    EXPECT_EQ(AddBackupJob(config, Native("/data"), Native("/mnt/nas/data"), 14, true), 1);
    EXPECT_EQ(AddBackupJob(config, Native("/home/"), Native("/mnt/nas/home"), 7, false), 2);
    EXPECT_EQ(Dump(config.Jobs()), Native("1 ' ' 'M' 14 '/data/' '/mnt/nas/data/' - -\n"
                                          "2 ' ' 'C' 7 '/home/' '/mnt/nas/home/' - -\n"));

    // A forced job: Status and LastUpdate empty (not blank), the log kept.
    {
        // The unit lock is held around the edit, to the end of the block, so job 1 has a last
        // update and a log before it is forced.
        auto unit = config.LockUnit();
        config.KbmBackups.Locate("ID", 1);
        config.KbmBackups.Edit();
        config.KbmBackups.FieldByName("LastUpdate")
            .SetAsDateTime(DateTimeOf(2024, 12, 11, 19, 53, 2));
        config.KbmBackups.FieldByName("Log").SetAsString("old log\r\n");
        config.KbmBackups.Post();
    }
    // ForceBackup works on the job under the cursor, which Locate put on job 1. Its status and
    // last update become empty, shown as -, and its log stays.
    EXPECT_TRUE(ForceBackup(config));
    EXPECT_EQ(Dump(config.Jobs()[0]),
              Native("1 - 'M' 14 '/data/' '/mnt/nas/data/' - 'old log\r\n'"));

    // RemoveBackup takes out the job under the cursor, which is job 2 here.
    config.KbmBackups.Locate("ID", 2);
    EXPECT_TRUE(RemoveBackup(config));
    EXPECT_EQ(config.Jobs().size(), 1u);

    // A second store that reads the file with the same date formats sees the same table, so each
    // action wrote the file before it returned.
    TDmConfig reloaded;
    reloaded.UseDateTimeFormats(DayMonthYear);
    reloaded.LoadBackups();
    EXPECT_EQ(reloaded.Jobs(), config.Jobs()) << "every change is saved at once";
}

// With no job under the cursor both actions report false, and no file is written, not even a
// header.
TEST_F(JobActionsStoreTest, ForceAndRemoveOnAnEmptyTableDoNothing) {
    EXPECT_FALSE(ForceBackup(*Store));
    EXPECT_FALSE(RemoveBackup(*Store));
    EXPECT_TRUE(Store->Jobs().empty());
    EXPECT_FALSE(stdfs::exists(Store->GetCSVPath())) << "no blank job is ever stored";
}

// BeginDueJob looks at the job under the KbmBackupsL cursor. Job 1 has an interval of one day and
// ran half a day before noon, so it is not due. Half a day before noon is midnight, which the dump
// shows as the date alone.
TEST_F(JobActionsStoreTest, StartStepAndWriteBackOfTheBackupThreadAreSavedAtOnce) {
    TDmConfig& config = *Store;
    const double noon = DateTimeOf(2024, 6, 3, 12);
    SetJob(config.KbmBackups, 1, " ", "C", 1, "/s/", "/t/", noon - 0.5, "");
    SetJob(config.KbmBackups, 2, std::nullopt, "", 1, "/s/", "/t/", std::nullopt, "old\r\n");
    auto saved = [&] {
        TDmConfig reader;
        reader.UseDateTimeFormats(DayMonthYear);
        reader.LoadBackups();
        return Dump(reader.Jobs());
    };

    config.KbmBackupsL.First();
    EXPECT_EQ(BeginDueJob(config, noon), std::nullopt) << "ran half a day ago";
    EXPECT_FALSE(stdfs::exists(config.GetCSVPath())) << "a job that is not due is not saved";

    // Job 2 has never run, so it is due: it is marked R and saved, and its empty mode is handed
    // out as M.
    config.KbmBackupsL.Next();
    std::optional<JobRun> run = BeginDueJob(config, noon);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->ID, 2);
    EXPECT_EQ(run->Mode, "M") << "an empty mode is mirror";
    EXPECT_EQ(run->Source, "/s/");
    EXPECT_EQ(run->Target, "/t/");
    const std::string job1 = "1 ' ' 'C' 1 '/s/' '/t/' 03.06.2024 -\n";
    // The save writes every job, so job 1 appears in the file with its date as well.
    EXPECT_EQ(saved(), job1 + "2 'R' 'M' 1 '/s/' '/t/' - 'old\r\n'\n");

    // A successful run clears the status, stores the log and sets the last update to the time
    // given; a quarter of a day after noon is 18:00.
    EXPECT_TRUE(RecordJobOutcome(config, 2, true, "new\r\n", noon + 0.25));
    EXPECT_EQ(saved(), job1 + "2 ' ' 'M' 1 '/s/' '/t/' 03.06.2024 18:00:00 'new\r\n'\n");
    // A failed run also clears the status and replaces the log, here with nothing, but it keeps
    // the last update.
    EXPECT_TRUE(RecordJobOutcome(config, 2, false, "", noon + 1));
    EXPECT_EQ(saved(), job1 + "2 ' ' 'M' 1 '/s/' '/t/' 03.06.2024 18:00:00 -\n")
        << "a failed run keeps the last update";
    // An ID that is no longer in the table returns false and leaves the file as it was.
    EXPECT_FALSE(RecordJobOutcome(config, 3, true, "log\r\n", noon)) << "a job removed meanwhile";
    EXPECT_EQ(saved(), job1 + "2 ' ' 'M' 1 '/s/' '/t/' 03.06.2024 18:00:00 -\n");
}

// A new target is refused when it equals, lies inside or holds another job's target. Folders are
// compared name by name, so a/bc does not count as inside a/b. The refusal names the other job by
// its ID and its stored target, with the separator added.
TEST_F(JobActionsStoreTest, ANewJobsTargetMayNeitherBeNorHoldNorLieInAnotherJobsTarget) {
    const std::string folders = Temp / "folders";
    for (const char* folder : {"a/b", "a/bc", "a/b/c", "x"})
        std::filesystem::create_directories(folders + "/" + folder);
    AddBackupJob(*Store, Native("/src/one"), Native(folders + "/a/b"), 1, true);
    const std::string other = " backup #1 (" + Native(folders + "/a/b/") + ")";
    const std::string why = "; two backups in one folder would delete each other's files";
    const struct {
        const char* Target;
        std::string Refusal;
    } cases[] = {
        {"a/b", "The target folder is the target of" + other + why},
        {"a/b/", "The target folder is the target of" + other + why},
        {"a/b/c", "The target folder lies inside the target of" + other + why},
        {"a/b/c/d", "The target folder lies inside the target of" + other + why},
        {"a", "The target folder holds the target of" + other + why},
        {"a/bc", ""}, // a name that begins with the other's is another folder
        {"x", ""},
    };
    for (const auto& c : cases) {
        const std::string target = Native(folders + "/" + c.Target);
        // The check alone and AddBackupJob give the same text; AddBackupJob throws it as a
        // JobStoreError instead of adding the job.
        EXPECT_EQ(CheckTargetOfOtherJobs(Store->Jobs(), target), c.Refusal) << c.Target;
        std::string thrown;
        try {
            AddBackupJob(*Store, Native("/src/two"), target, 1, true);
        } catch (const JobStoreError& error) {
            thrown = error.what();
        }
        EXPECT_EQ(thrown, c.Refusal) << "the add refuses it too: " << c.Target;
        // An accepted job is taken out again before the next case.
        if (thrown.empty()) {
            ASSERT_TRUE(RemoveBackup(*Store));
        }
    }
    EXPECT_EQ(Store->Jobs().size(), 1u);
}

} // namespace
} // namespace varnholt::test
