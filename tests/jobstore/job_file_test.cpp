// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_file.h"

#include "jobstore/job.h"
#include "jobstore/job_file_parser.h"
#include "jobstore/job_store_support.h"
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#ifndef _WIN32
#include "support/unprivileged.h"

#include <cerrno>
#include <sys/stat.h>
#endif

namespace varnholt::test {
namespace {

using JobFileTest = JobStoreTest;

// Every save writes this header: quoted titles, a comma after the last field and a CR LF line end.
const std::string Header =
    "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\",\"Last update\",\"Log\",\r\n";
// In the file a backslash stays as it is, and the CR and LF in a log become %c and %n.
const std::string ExampleJob1 = "\"1\",\" \",\"M\",\"7\",\"C:\\Photos\\\",\"Z:\\Backup\\Photos\\\","
                                "\"2024-12-11T19:53:02\",\"Line one%c%nLine two%c%n\",\r\n";
// An empty status, date or log is written as nothing between commas, and a % in a folder name is
// doubled.
const std::string ExampleJob2 =
    "\"2\",,\"C\",\"30\",\"D:\\Work\\100%% done\\\",\"Z:\\Backup\\Work\\\",,,\r\n";

// Fills the table with the two jobs whose saved lines are ExampleJob1 and ExampleJob2.
void AddExampleJobs(TDmConfig& store) {
    SetJob(store.KbmBackups, 1, " ", "M", 7, "C:\\Photos\\", "Z:\\Backup\\Photos\\",
           DateTimeOf(2024, 12, 11, 19, 53, 2), "Line one\r\nLine two\r\n");
    SetJob(store.KbmBackups, 2, std::nullopt, "C", 30, "D:\\Work\\100% done\\",
           "Z:\\Backup\\Work\\", std::nullopt, "");
}

TEST_F(JobFileTest, PathLiesUnderTheAppDataFolder) {
    EXPECT_EQ(Store->GetCSVPath(), CsvPath());
}

// The save creates the missing folders on the way to the file and leaves nothing else in them.
TEST_F(JobFileTest, FirstSaveCreatesFoldersAndWritesTheExampleLinesByteForByte) {
    Store->LoadBackups();
    EXPECT_EQ(Store->KbmBackups.RecordCount(), 0);
    AddExampleJobs(*Store);
    Store->SaveBackups();
    EXPECT_EQ(ReadFile(CsvPath()), Header + ExampleJob1 + ExampleJob2);
    EXPECT_EQ(TreeOf(ConfigFolder()),
              (std::set<std::string>{"zan/", "zan/Varnholt/", "zan/Varnholt/backups.csv"}));
}

// An empty table still writes the header.
TEST_F(JobFileTest, EmptyTableSavesTheHeaderAlone) {
    Store->SaveBackups();
    EXPECT_EQ(ReadFile(CsvPath()), Header);
}

// After a load, LastBackupID is the highest ID loaded and the cursor stands on the first job.
TEST_F(JobFileTest, ExampleFileLoadsBackAsItWas) {
    AddExampleJobs(*Store);
    std::vector<JobRecord> saved = Store->Jobs();
    Store->SaveBackups();
    Restart();
    EXPECT_EQ(Store->Jobs(), saved);
    EXPECT_EQ(Store->LastBackupID, 2);
    EXPECT_EQ(Store->KbmBackups.Position(), 0) << "the cursor stands on the first job";
}

// Commas, quotes, % signs, a NUL, lone CRs and LFs, 300 repeated characters, non-ASCII text and a
// negative interval all come back as they were stored.
TEST_F(JobFileTest, OddTextsTravelWholeThroughTheFile) {
    std::string source = "/a,b \"quoted\" 100% %c %n/" + std::string(300, 'x') + "/Ünï ☃/";
    std::string log = std::string("tab\tnul") + '\0' + "cr\rlf\n%%\r\n";
    SetJob(Store->KbmBackups, 1, "", "", -3, source, "", std::nullopt, log);
    std::vector<JobRecord> saved = Store->Jobs();
    Store->SaveBackups();
    Restart();
    EXPECT_EQ(Store->Jobs(), saved);
    EXPECT_EQ(Store->KbmBackups.FieldByName("Source").AsString(), source);
}

// A last update at midnight is written as the date alone and any other as date and time to the
// second. The 789 milliseconds are not written, so the reload gives the time without them.
TEST_F(JobFileTest, LastUpdateAtMidnightIsWrittenAsDateAndMillisecondsAreDropped) {
    SetJob(Store->KbmBackups, 1, " ", "M", 1, "/s/", "/t/", DateTimeOf(2024, 2, 29), "");
    SetJob(Store->KbmBackups, 2, " ", "M", 1, "/s/", "/t/",
           DateTimeOf(2024, 12, 11, 19, 53, 2, 789), "");
    Store->SaveBackups();
    std::string file = ReadFile(CsvPath());
    EXPECT_NE(file.find(",\"2024-02-29\","), std::string::npos) << file;
    EXPECT_NE(file.find(",\"2024-12-11T19:53:02\","), std::string::npos) << file;
    Restart();
    std::vector<JobRecord> jobs = Store->Jobs();
    EXPECT_EQ(std::get<double>(jobs[0][JobField::LastUpdate]), DateTimeOf(2024, 2, 29));
    EXPECT_EQ(std::get<double>(jobs[1][JobField::LastUpdate]), DateTimeOf(2024, 12, 11, 19, 53, 2));
}

// The formats given shape only what a field shows. The file keeps ISO dates, and a store with the
// same formats reads them back equal.
TEST_F(JobFileTest, DatesAreWrittenInIsoUnderTheUnitedStatesFormatsToo) {
    const platform::DateTimeFormats unitedStates{"%m/%d/%Y", "%l:%M:%S %p"};
    Store->UseDateTimeFormats(unitedStates);
    SetJob(Store->KbmBackups, 1, " ", "M", 1, "/s/", "/t/", DateTimeOf(2024, 12, 11, 19, 53, 2),
           "");
    EXPECT_EQ(Store->KbmBackups.Field(JobField::LastUpdate).AsString(), "12/11/2024 7:53:02 PM")
        << "a field still shows the user's own formats";
    Store->SaveBackups();
    EXPECT_NE(ReadFile(CsvPath()).find(",\"2024-12-11T19:53:02\","), std::string::npos);
    std::vector<JobRecord> saved = Store->Jobs();
    Store = std::make_unique<TDmConfig>();
    Store->UseDateTimeFormats(unitedStates);
    Store->LoadBackups();
    EXPECT_EQ(Store->Jobs(), saved);
}

// One load case: LastBackupId is the value expected after the load, and Warnings holds the
// beginning of each expected warning in order.
struct LoadCase {
    const char* Name;
    std::string File;
    std::string Jobs; // as Dump gives them
    std::int32_t LastBackupId;
    std::string Error; // empty: the load succeeds
    // The beginning of each warning, "{F}" for the job file.
    std::vector<std::string> Warnings = {};
    // The ID the next job gets; 0: LastBackupId + 1.
    std::int32_t NextId = 0;
};

// Each case writes its bytes and loads them, then checks the jobs, the highest ID, the error, the
// warnings, whether the load counts as partial, that the file and folder are unchanged, and the
// next ID.
TEST_F(JobFileTest, LoaderReadsOddFilesAsTheyComeAndChangesNothingOnTheDisk) {
    const std::string job1 = "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",,,\r\n";
    const std::string dump1 = "1 ' ' 'M' 7 '/s/' '/t/' - -\n";
    const std::string cutOff = "The last line, line 3 of \"{F}\", is cut off in the middle: it "
                               "was left out. The file stays as it is until the next change, "
                               "which first moves it aside as backups.csv.unread-<date>-<time>.";
    // Worked cases: with IDs 1, 1, 5, 1 the repeated 1s become 6 and 7, above the highest ID 5, in
    // file order. When the repeated ID is 2147483647 nothing lies above it, so the repeat gets 1,
    // and with 1 and 2 taken the next job gets 3. A bad value stops the load, yet LastBackupId 9
    // counts the ID after it, so that ID is not given again. A cut-off last line counts its ID
    // only when that field was read whole: 7 counts, while the unfinished 12 does not.
    const LoadCase cases[] = {
        {"empty file", "", "", 0, ""},
        {"header only", Header, "", 0, ""},
        {"header only, without its line end", Header.substr(0, Header.size() - 2), "", 0, ""},
        {"columns reordered and in lower case", "\"m\",\"id\",\"days\",\r\n\"C\",\"4\",\"3\",\r\n",
         "4 - 'C' 3 - - - -\n", 4, ""},
        {"unknown column skipped", "\"ID\",\"Colour\",\"S\",\r\n\"1\",\"red\",\" \",\r\n",
         "1 ' ' - - - - - -\n", 1, ""},
        {"a title given twice is read by its first column",
         "\"ID\",\"S\",\"id\",\"S\",\r\n\"3\",\"R\",,\"x\",\r\n\"9\",,\"4\",,\r\n",
         "3 'R' - - - - - -\n9 - - - - - - -\n", 9, ""},
        {"fewer fields than columns", Header + "\"1\",\"R\",\r\n", "1 'R' - - - - - -\n", 1, ""},
        {"more fields than columns", "\"ID\",\"S\",\r\n\"1\",\"R\",\"x\",\"y\",\r\n",
         "1 'R' - - - - - -\n", 1, ""},
        {"line without the final comma", Header + "\"1\",\"R\"\r\n", "1 'R' - - - - - -\n", 1, ""},
        {"empty lines between jobs", Header + job1 + "\r\n\r\n" + "\"2\",\r\n",
         dump1 + "2 - - - - - - -\n", 2, ""},
        {"LF line ends", "\"ID\",\n\"1\",\n\n\"2\",\n\"3\",\n",
         "1 - - - - - - -\n2 - - - - - - -\n3 - - - - - - -\n", 3, ""},
        {"CR line ends", "\"ID\",\"S\",\r\"1\",\"R\",\r\"2\",\"R\",\r",
         "1 'R' - - - - - -\n2 'R' - - - - - -\n", 2, ""},
        {"CR CR and LF CR end a line and an empty one", "\"ID\",\r\r\"1\",\n\r\"2\",\r\n",
         "1 - - - - - - -\n2 - - - - - - -\n", 2, ""},
        {"NUL ends a line", std::string("\"ID\",\0\"1\",\r\n", 12), "1 - - - - - - -\n", 1, ""},
        {"whole last line without its line end", Header + job1 + "\"2\",,,,,,,,",
         dump1 + "2 - - - - - - -\n", 2, ""},
        {"whole last line ending in a single CR", Header + job1 + "\"2\",\" \",\r",
         dump1 + "2 ' ' - - - - - -\n", 2, ""},
        {"last line cut off in a field",
         Header + job1 + "\"7\",\" \",\"M\",\"7\",\"/ho",
         dump1,
         7,
         "",
         {cutOff}},
        {"last line cut off after a comma", Header + job1 + "\"7\",\" \",", dump1, 7, "", {cutOff}},
        {"last line cut off inside its ID", Header + job1 + "\"12", dump1, 1, "", {cutOff}},
        {"header cut off",
         "\"ID\",\"S",
         "",
         0,
         "",
         {"The last line, line 1 of \"{F}\", is cut off in the middle"}},
        {"byte-order mark skipped", "\xEF\xBB\xBF" + Header + job1, dump1, 1, ""},
        {"quoted comma and doubled quotes",
         "\"ID\",\"Source folder\",\r\n\"1\",\"/a,b \"\"x\"\"/\",\r\n",
         "1 - - - '/a,b \"x\"/' - - -\n", 1, ""},
        {"quoted empty text versus nothing", "\"ID\",\"S\",\"M\",\r\n\"1\",\"\",,\r\n",
         "1 '' - - - - - -\n", 1, ""},
        {"escapes and a trailing single %",
         "\"ID\",\"Log\",\"S\",\r\n\"1\",\"a%%b%c%nc\",\"x%\",\r\n", "1 'x' - - - - - 'a%b\r\nc'\n",
         1, ""},
        {"ISO date accepted", "\"ID\",\"Last update\",\r\n\"1\",\"2024-12-11 19:53:02\",\r\n",
         "1 - - - - - 11.12.2024 19:53:02 -\n", 1, ""},
        {"empty number and date texts empty the fields",
         "\"ID\",\"Days\",\"Last update\",\r\n\"1\",\"\",\"\",\r\n", "1 - - - - - - -\n", 1, ""},
        {"duplicate IDs get new ones above every ID",
         Header + job1 + job1 + "\"5\",\"R\",\r\n" + job1,
         dump1 + "6 ' ' 'M' 7 '/s/' '/t/' - -\n5 'R' - - - - - -\n7 ' ' 'M' 7 '/s/' '/t/' - -\n",
         7,
         "",
         {"Job #1 on line 3 of \"{F}\" has the ID of a job before it: it is job #6 now.",
          "Job #1 on line 5 of \"{F}\" has the ID of a job before it: it is job #7 now."}},
        {"jobs without an ID get one",
         "\"S\",\r\n\"R\",\r\n\" \",\r\n",
         "1 'R' - - - - - -\n2 ' ' - - - - - -\n",
         2,
         "",
         {"The job on line 2 of \"{F}\" has no ID: it is job #1 now.",
          "The job on line 3 of \"{F}\" has no ID: it is job #2 now."}},
        {"duplicate of the highest ID there is",
         "\"ID\",\r\n\"2147483647\",\r\n\"2\",\r\n\"2147483647\",\r\n",
         "2147483647 - - - - - - -\n2 - - - - - - -\n1 - - - - - - -\n",
         2147483647,
         "",
         {"Job #2147483647 on line 4"},
         3},
        {"begins with an empty line", "\r\n" + Header + job1, "", 1,
         "'ID' is not a valid integer value for field 'ID'"},
        {"bad integer keeps what was read before and no later ID is given again",
         Header + job1 + "\"5\",\"R\",\"M\",\"x7\",\"/s/\",,,,\r\n" + "\"9\",\r\n",
         dump1 + "5 'R' 'M' - - - - -\n", 9, "'x7' is not a valid integer value for field 'Days'"},
        {"a date that is no date leaves its job due and reading goes on",
         Header + "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",\"31.02.2024\",,\r\n" + "\"2\",\r\n",
         "1 ' ' 'M' 7 '/s/' '/t/' - -\n2 - - - - - - -\n",
         2,
         "",
         {"The last update '31.02.2024' on line 2 of \"{F}\" is not a date and time: the job "
          "counts as never run and runs at the next check."}},
        {"an old date of day and month either way round leaves its job due",
         "\"ID\",\"Last update\",\r\n\"1\",\"03/04/2024 10:00:00\",\r\n"
         "\"2\",\"13/04/2024 10:00:00\",\r\n",
         "1 - - - - - - -\n2 - - - - - 13.04.2024 10:00:00 -\n",
         2,
         "",
         {"The last update '03/04/2024 10:00:00' on line 2 of \"{F}\" reads as more than one "
          "date (day and month either way round): the job counts as never run"}},
    };
    // Puts the job file's path in place of each {F} in an expected warning.
    auto filled = [&](std::string text) {
        for (std::size_t at; (at = text.find("{F}")) != std::string::npos;)
            text.replace(at, 3, CsvPath());
        return text;
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error = LoadFile(c.File);
        EXPECT_EQ(Dump(Store->Jobs()), c.Jobs);
        EXPECT_EQ(Store->LastBackupID, c.LastBackupId);
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            // The error text goes on after its first sentence, so only that sentence and its full
            // stop are compared.
            EXPECT_EQ(error.substr(0, c.Error.size() + 1), c.Error + ".") << error;
        }
        std::vector<std::string> warnings = Store->LoadWarnings();
        ASSERT_EQ(warnings.size(), c.Warnings.size()) << ::testing::PrintToString(warnings);
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].starts_with(filled(c.Warnings[i]))) << warnings[i];
        // A load counts as partial when a bad value stopped it or a cut-off last line was left
        // out; a warning about a date alone does not make it partial.
        bool lastLineCut = !c.Warnings.empty() && c.Warnings[0].starts_with("The last line");
        EXPECT_EQ(Store->LoadedInPart(), !c.Error.empty() || lastLineCut);
        EXPECT_EQ(ReadFile(CsvPath()), c.File) << "reading changes nothing";
        // Loading creates nothing beside the job file.
        EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"});
        EXPECT_EQ(Store->NewJobID(), c.NextId != 0 ? c.NextId : c.LastBackupId + 1);
    }
}

// After a partial load the first save moves the old bytes aside under the job file's name plus
// .unread-, an eight-digit date and a six-digit time. It then writes the table as loaded, so the
// bad value becomes empty and the cut-off job is left out. The kept name is handed out once, and
// later saves leave the kept file alone.
TEST_F(JobFileTest, FileNotReadWholeIsMovedAsideByTheFirstSaveAndNamed) {
    const struct {
        const char* Name;
        std::string Content;
        bool LoadFails;
        std::string Saved; // the job line the first save writes
    } cases[] = {
        {"a bad value", Header + "\"1\",\" \",\"M\",\"bad\",,,,,\r\n", true,
         "\"1\",\" \",\"M\",,,,,,\r\n"},
        {"a last line cut off", Header + "\"1\",\" \",\"M\",\"7\",,,,,\r\n\"2\",\" \",\"M", false,
         "\"1\",\" \",\"M\",\"7\",,,,,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(LoadFile(c.Content).empty(), !c.LoadFails);
        EXPECT_EQ(Store->TakeKeptUnreadFile(), "") << "nothing is kept before a save";

        Store->SaveBackups();
        std::string kept = Store->TakeKeptUnreadFile();
        EXPECT_TRUE(std::regex_match(kept, std::regex(".*\\.unread-\\d{8}-\\d{6}"))) << kept;
        EXPECT_EQ(kept.substr(0, CsvPath().size()), CsvPath());
        EXPECT_EQ(ReadFile(kept), c.Content);
        EXPECT_EQ(ReadFile(CsvPath()), Header + c.Saved);
        EXPECT_EQ(Store->TakeKeptUnreadFile(), "") << "named once";

        Store->SaveBackups();
        EXPECT_EQ(ReadFile(kept), c.Content) << "a later save leaves the kept file alone";
        EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt").size(), 2u);
    }
}

// A date that cannot be read leaves the job due with an empty date, but the load still counts as
// whole. The next save therefore writes in place without moving anything aside and stores the date
// as nothing.
TEST_F(JobFileTest, JobWithADateThatCannotBeReadIsDueAndItsFileIsNotMovedAside) {
    const std::string content =
        Header + "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",\"13.12.2026 25:04:16\",,\r\n";
    EXPECT_EQ(LoadFile(content), "");
    ASSERT_EQ(Store->KbmBackups.RecordCount(), 1);
    EXPECT_TRUE(IsJobDue(JobOf(Store->Jobs()[0]), DateTimeOf(2026, 12, 13)));
    EXPECT_FALSE(Store->LoadedInPart());

    AddJob();
    Store->SaveBackups();
    EXPECT_EQ(Store->TakeKeptUnreadFile(), "");
    EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"});
    EXPECT_EQ(ReadFile(CsvPath()), Header + "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",,,\r\n" +
                                       "\"2\",\" \",\"M\",\"1\",\"/src/\",\"/dst/\",,,\r\n");
}

// When the unread file cannot be moved aside, the save stops with an error that names the new name
// and writes nothing. The next save moves the file aside as usual.
TEST_F(JobFileTest, SaveThatCannotMoveTheUnreadFileAsideWritesNothing) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"bad\",,,,,\r\n";
    LoadFile(content);
    platform::InjectFault(platform::FaultPoint::Replace, std::errc::no_space_on_device);
    std::string error = SaveError();
    platform::ClearFaults();
    EXPECT_TRUE(error.starts_with("Cannot create file \"" + CsvPath() + ".unread-")) << error;
    EXPECT_EQ(ReadFile(CsvPath()), content);
    EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"});

    Store->SaveBackups();
    std::string kept = Store->TakeKeptUnreadFile();
    EXPECT_EQ(ReadFile(kept), content);
}

// A shutdown save leaves a partly read file untouched while the table is unchanged. After a change
// it moves the file aside first and then saves. The cut-off job's ID 2 was counted at the load, so
// the added job gets 3.
TEST_F(JobFileTest, ShutdownSaveLeavesAFileNotReadWholeUntilTheTableChanges) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"7\",,,,,\r\n\"2\",\" \",\"M";
    LoadFile(content);
    Store->SaveBackupsOnShutdown();
    EXPECT_EQ(ReadFile(CsvPath()), content);
    EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"});

    AddJob();
    Store->SaveBackupsOnShutdown();
    EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt").size(), 2u) << "moved aside, then saved";
    Restart();
    EXPECT_EQ(Store->KbmBackups.RecordCount(), 2);
    EXPECT_EQ(Store->LastBackupID, 3) << "the job cut off was #2: the new one is #3";

    // A file read whole is saved at shutdown as it always was.
    std::filesystem::remove(CsvPath());
    Store->SaveBackupsOnShutdown();
    EXPECT_TRUE(std::filesystem::exists(CsvPath()));
}

#ifndef _WIN32
// The load runs without privileges so that mode 0 refuses it, and its error says the file stays.
// The file is still there after the load. The save then moves it aside and starts a new file with
// the header alone, because no job was read.
TEST_F(JobFileTest, UnreadableFileIsLeftAsItIsAndMovedAsideByTheFirstSave) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"7\",,,,,\r\n";
    WriteFile(CsvPath(), content);
    ::chmod(CsvPath().c_str(), 0);
    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        std::string text = LoadError() + "\n";
        text += std::filesystem::exists(CsvPath()) ? "still there\n" : "moved\n";
        Store->SaveBackups();
        return text + Store->TakeKeptUnreadFile();
    });
    EXPECT_EQ(outcome.substr(0, outcome.find('\n')),
              "Cannot open file \"" + CsvPath() +
                  "\". Permission denied. The file stays as it is until the next change, which "
                  "first moves it aside as backups.csv.unread-<date>-<time>.");
    std::string kept = outcome.substr(outcome.rfind('\n') + 1);
    EXPECT_NE(outcome.find("\nstill there\n"), std::string::npos) << outcome;
    ::chmod(kept.c_str(), 0600);
    EXPECT_EQ(ReadFile(kept), content);
    EXPECT_EQ(ReadFile(CsvPath()), Header) << "the next save starts a new file";
}
#endif

// Each fault hits one step of the save: the writing part way, the creation of the file or its
// final replace. The error text depends on the step, and each time the old bytes stay and the
// folder holds only the job file.
TEST_F(JobFileTest, WriteFailingPartWayLeavesTheOldFileWhole) {
    AddExampleJobs(*Store);
    Store->SaveBackups();
    const std::string old = ReadFile(CsvPath());
    AddJob();
    struct Fault {
        platform::FaultPoint Point;
        int PassCalls;
        std::string Error;
    };
    const Fault faults[] = {
        {platform::FaultPoint::Write, 2, "Stream write error"},
        {platform::FaultPoint::Create, 0,
         "Cannot create file \"" + CsvPath() + "\". No space left on device"},
        {platform::FaultPoint::Replace, 0,
         "Cannot create file \"" + CsvPath() + "\". No space left on device"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.Error);
        platform::InjectFault(fault.Point, std::errc::no_space_on_device, fault.PassCalls);
        std::string error = SaveError();
        // The faults are cleared before the file is read back, so the read is not hit.
        platform::ClearFaults();
        EXPECT_EQ(error, fault.Error);
        EXPECT_EQ(ReadFile(CsvPath()), old);
        EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"})
            << "no temporary file is left behind";
    }
}

#ifndef _WIN32
// Refused folders and permission bits are POSIX's; the Windows rules of the job file are the
// platform tests' part.
TEST_F(JobFileTest, SaveIntoARefusedFolderFailsAndKeepsTheOldFile) {
    // The first save makes the folders and the file. With the folder then read-only and no
    // privileges, the new file cannot be created and the header from the first save stays.
    Store->SaveBackups();
    AddJob();
    std::string folder = Temp / "config/zan/Varnholt";
    ::chmod(folder.c_str(), 0555);
    std::string error = RunUnprivileged(Temp.Path(), [&] { return SaveError(); });
    EXPECT_EQ(error, "Cannot create file \"" + CsvPath() + "\". Permission denied");
    EXPECT_EQ(ReadFile(CsvPath()), Header);
}

// Here the config folder itself is read-only before anything exists, so the folders below it
// cannot be made, and the save reports a general access error.
TEST_F(JobFileTest, RefusedFolderGivesAnInputOutputError) {
    std::filesystem::create_directories(ConfigFolder());
    ::chmod(ConfigFolder().c_str(), 0555);
    std::string error = RunUnprivileged(Temp.Path(), [&] { return SaveError(); });
    ::chmod(ConfigFolder().c_str(), 0755);
    EXPECT_EQ(error, "File access denied");
    EXPECT_FALSE(std::filesystem::exists(CsvPath()));
}

// Replacing the file keeps the old file's mode bits.
TEST_F(JobFileTest, SaveKeepsThePermissionsOfTheOldFile) {
    Store->SaveBackups();
    ::chmod(CsvPath().c_str(), 0640);
    Store->SaveBackups();
    EXPECT_EQ(Permissions(CsvPath()), 0640u);
}
#endif

// The code of the OS for a name that is taken already.
#ifdef _WIN32
constexpr int NameTaken = 183; // ERROR_ALREADY_EXISTS
#else
// The code the OS gives when a folder is to be created where an entry of that name exists.
constexpr int NameTaken = EEXIST;
#endif

// A plain file stands where zan or zan/Varnholt must be a folder. The save reports an I/O error
// with the OS's name-taken code and writes no job file.
TEST_F(JobFileTest, FolderThatCannotBeCreatedGivesAnInputOutputError) {
    for (const char* blocker : {"zan", "zan/Varnholt"}) {
        SCOPED_TRACE(blocker);
        std::filesystem::remove_all(ConfigFolder());
        WriteFile(Temp / ("config/" + std::string(blocker)), "a file where a folder must go");
        EXPECT_EQ(SaveError(), "I/O error " + std::to_string(NameTaken));
        EXPECT_FALSE(std::filesystem::exists(CsvPath()));
    }
}

TEST(JobFileFormat, ParserTellsTheLinesOfTheJobsAndWhereReadingStopped) {
    const std::string job1 = "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",,,\r\n";
    const std::string dump1 = "1 ' ' 'M' 7 '/s/' '/t/' - -\n";
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Jobs; // as Dump gives them
        std::vector<std::size_t> JobLines;
        std::optional<std::int32_t> HighestID;
        std::optional<std::size_t> CutOffLine;
        std::string Error;
        std::size_t ErrorLine;
    } cases[] = {
        {"nothing", "", "", {}, std::nullopt, std::nullopt, "", 0},
        {"a job after an empty line, and a last line cut off",
         Header + "\r\n" + job1 + "\"7\",\" \",\"M",
         dump1,
         {2},
         7,
         3,
         "",
         0},
        {"a bad value ends the reading",
         Header + job1 + "\"5\",\"R\",\"M\",\"x7\",,,,,\r\n\"9\",\r\n",
         dump1 + "5 'R' 'M' - - - - -\n",
         {1, 2},
         9,
         std::nullopt,
         "'x7' is not a valid integer value for field 'Days'",
         2},
        {"titles that name no column",
         "\"Colour\",\r\n\"red\",\r\n",
         "",
         {},
         std::nullopt,
         std::nullopt,
         "The first line of the file names no column of the job list",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // ParseJobFile works on the bytes and the date formats alone, without a store.
        ParsedJobFile file = ParseJobFile(c.Bytes, DayMonthYear);
        EXPECT_EQ(Dump(file.Jobs), c.Jobs);
        EXPECT_EQ(file.JobLines, c.JobLines);
        EXPECT_EQ(file.HighestID, c.HighestID);
        EXPECT_EQ(file.CutOffLine, c.CutOffLine);
        EXPECT_EQ(file.Error ? file.Error->Text : "", c.Error);
        EXPECT_EQ(file.Error ? file.Error->Line : 0, c.ErrorLine);
    }
}

// Escaping doubles % and turns CR, LF and NUL into %c, %n and %0, leaving quotes as they are.
// Unescaping drops the % of an unknown pair and a lone % at the end, so "%x%" gives x.
TEST(JobFileFormat, EscapeAndUnescapeAreInverse) {
    const std::string text = std::string("a%b\rc\nd") + '\0' + "e\"f";
    EXPECT_EQ(EscapeText(text), std::string("a%%b%cc%nd%0e\"f"));
    EXPECT_EQ(UnescapeText(EscapeText(text)), text);
    EXPECT_EQ(UnescapeText("%x%"), "x");
}

} // namespace
} // namespace varnholt::test
