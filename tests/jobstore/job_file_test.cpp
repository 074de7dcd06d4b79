#include "jobstore/job_file.h"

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

const std::string Header =
    "\"ID\",\"S\",\"M\",\"Days\",\"Source folder\",\"Target folder\",\"Last update\",\"Log\",\r\n";
const std::string ExampleJob1 = "\"1\",\" \",\"M\",\"7\",\"C:\\Photos\\\",\"Z:\\Backup\\Photos\\\","
                                "\"11.12.2024 19:53:02\",\"Line one%c%nLine two%c%n\",\r\n";
const std::string ExampleJob2 =
    "\"2\",,\"C\",\"30\",\"D:\\Work\\100%% done\\\",\"Z:\\Backup\\Work\\\",,,\r\n";

void AddExampleJobs(TDmConfig& store) {
    SetJob(store.KbmBackups, 1, " ", "M", 7, "C:\\Photos\\", "Z:\\Backup\\Photos\\",
           DateTimeOf(2024, 12, 11, 19, 53, 2), "Line one\r\nLine two\r\n");
    SetJob(store.KbmBackups, 2, std::nullopt, "C", 30, "D:\\Work\\100% done\\",
           "Z:\\Backup\\Work\\", std::nullopt, "");
}

TEST_F(JobFileTest, PathLiesUnderTheAppDataFolder) {
    EXPECT_EQ(Store->GetCSVPath(), CsvPath());
}

TEST_F(JobFileTest, FirstSaveCreatesFoldersAndWritesTheExampleLinesByteForByte) {
    Store->LoadBackups();
    EXPECT_EQ(Store->KbmBackups.RecordCount(), 0);
    AddExampleJobs(*Store);
    Store->SaveBackups();
    EXPECT_EQ(ReadFile(CsvPath()), Header + ExampleJob1 + ExampleJob2);
    EXPECT_EQ(TreeOf(ConfigFolder()),
              (std::set<std::string>{"zan/", "zan/Varnholt/", "zan/Varnholt/backups.csv"}));
}

TEST_F(JobFileTest, EmptyTableSavesTheHeaderAlone) {
    Store->SaveBackups();
    EXPECT_EQ(ReadFile(CsvPath()), Header);
}

TEST_F(JobFileTest, ExampleFileLoadsBackAsItWas) {
    AddExampleJobs(*Store);
    std::vector<TJobRecord> saved = Store->Jobs();
    Store->SaveBackups();
    Restart();
    EXPECT_EQ(Store->Jobs(), saved);
    EXPECT_EQ(Store->LastBackupID, 2);
    EXPECT_EQ(Store->KbmBackups.Position(), 0) << "the cursor stands on the first job";
}

TEST_F(JobFileTest, OddTextsTravelWholeThroughTheFile) {
    std::string source = "/a,b \"quoted\" 100% %c %n/" + std::string(300, 'x') + "/Ünï ☃/";
    std::string log = std::string("tab\tnul") + '\0' + "cr\rlf\n%%\r\n";
    SetJob(Store->KbmBackups, 1, "", "", -3, source, "", std::nullopt, log);
    std::vector<TJobRecord> saved = Store->Jobs();
    Store->SaveBackups();
    Restart();
    EXPECT_EQ(Store->Jobs(), saved);
    EXPECT_EQ(Store->KbmBackups.FieldByName("Source").AsString(), source);
}

TEST_F(JobFileTest, LastUpdateAtMidnightIsWrittenAsDateAndMillisecondsAreDropped) {
    SetJob(Store->KbmBackups, 1, " ", "M", 1, "/s/", "/t/", DateTimeOf(2024, 2, 29), "");
    SetJob(Store->KbmBackups, 2, " ", "M", 1, "/s/", "/t/",
           DateTimeOf(2024, 12, 11, 19, 53, 2, 789), "");
    Store->SaveBackups();
    std::string file = ReadFile(CsvPath());
    EXPECT_NE(file.find(",\"29.02.2024\","), std::string::npos) << file;
    EXPECT_NE(file.find(",\"11.12.2024 19:53:02\","), std::string::npos) << file;
    Restart();
    std::vector<TJobRecord> jobs = Store->Jobs();
    EXPECT_EQ(std::get<double>(jobs[0][JobField::LastUpdate]), DateTimeOf(2024, 2, 29));
    EXPECT_EQ(std::get<double>(jobs[1][JobField::LastUpdate]), DateTimeOf(2024, 12, 11, 19, 53, 2));
}

TEST_F(JobFileTest, UnitedStatesFormatIsWrittenAndRead) {
    Store->UseDateTimeFormats(platform::DateTimeFormats{"%m/%d/%Y", "%l:%M:%S %p"});
    SetJob(Store->KbmBackups, 1, " ", "M", 1, "/s/", "/t/", DateTimeOf(2024, 12, 11, 19, 53, 2),
           "");
    Store->SaveBackups();
    EXPECT_NE(ReadFile(CsvPath()).find(",\"12/11/2024 7:53:02 PM\","), std::string::npos);
    std::vector<TJobRecord> saved = Store->Jobs();
    Store = std::make_unique<TDmConfig>();
    Store->UseDateTimeFormats(platform::DateTimeFormats{"%m/%d/%Y", "%l:%M:%S %p"});
    Store->LoadBackups();
    EXPECT_EQ(Store->Jobs(), saved);
}

struct LoadCase {
    const char* Name;
    std::string File;
    std::string Jobs; // as Dump gives them
    std::int32_t LastBackupId;
    std::string Error; // empty: the load succeeds
};

TEST_F(JobFileTest, LoaderReadsOddFilesAsTheFormatSays) {
    const std::string job1 = "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",,,\r\n";
    const std::string dump1 = "1 ' ' 'M' 7 '/s/' '/t/' - -\n";
    const LoadCase cases[] = {
        {"empty file", "", "", 0, ""},
        {"header only", Header, "", 0, ""},
        {"columns reordered and in lower case", "\"m\",\"id\",\"days\",\r\n\"C\",\"4\",\"3\",\r\n",
         "4 - 'C' 3 - - - -\n", 4, ""},
        {"unknown column skipped", "\"ID\",\"Colour\",\"S\",\r\n\"1\",\"red\",\" \",\r\n",
         "1 ' ' - - - - - -\n", 1, ""},
        {"fewer fields than columns", Header + "\"1\",\"R\",\r\n", "1 'R' - - - - - -\n", 1, ""},
        {"more fields than columns", "\"ID\",\"S\",\r\n\"1\",\"R\",\"x\",\"y\",\r\n",
         "1 'R' - - - - - -\n", 1, ""},
        {"line without the final comma", Header + "\"1\",\"R\"\r\n", "1 'R' - - - - - -\n", 1, ""},
        {"empty lines between jobs", Header + job1 + "\r\n\r\n" + job1, dump1 + dump1, 1, ""},
        {"last line without CR LF", Header + job1 + "\"2\",\" \"", dump1, 1, ""},
        {"last line ending in a single CR", Header + job1 + "\"2\",\" \",\r", dump1, 1, ""},
        {"single LF lines: the last needs a byte after it", "\"ID\",\n\"1\",\n\n\"2\",\n\"3\",\n",
         "1 - - - - - - -\n2 - - - - - - -\n", 2, ""},
        {"CR CR and LF CR are one line end", "\"ID\",\r\r\"1\",\n\r\"2\",\r\n",
         "1 - - - - - - -\n2 - - - - - - -\n", 2, ""},
        {"NUL ends a line", std::string("\"ID\",\0\"1\",\r\n", 12), "1 - - - - - - -\n", 1, ""},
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
        {"begins with an empty line", "\r\n" + Header + job1, "", 0,
         "'ID' is not a valid integer value for field 'ID'"},
        {"bad integer keeps what was read before",
         Header + job1 + "\"5\",\"R\",\"M\",\"x7\",\"/s/\",,,,\r\n" + job1,
         dump1 + "5 'R' 'M' - - - - -\n", 5, "'x7' is not a valid integer value for field 'Days'"},
        {"bad date", Header + "\"1\",\" \",\"M\",\"7\",\"/s/\",\"/t/\",\"31.02.2024\",,\r\n",
         "1 ' ' 'M' 7 '/s/' '/t/' - -\n", 1, "'31.02.2024' is not a valid date and time"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(ConfigFolder());
        WriteFile(CsvPath(), c.File);
        Store = std::make_unique<TDmConfig>();
        Store->UseDateTimeFormats(DayMonthYear);
        std::string error = LoadError();
        EXPECT_EQ(Dump(Store->Jobs()), c.Jobs);
        EXPECT_EQ(Store->LastBackupID, c.LastBackupId);
        if (c.Error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error.substr(0, c.Error.size() + 1), c.Error + ".") << error;
        }
    }
}

TEST_F(JobFileTest, FailedLoadKeepsTheUnreadFileBesideIt) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"bad\",,,,,\r\n";
    WriteFile(CsvPath(), content);
    std::string error = LoadError();

    std::smatch kept;
    ASSERT_TRUE(
        std::regex_search(error, kept, std::regex("kept as \"(.*\\.unread-\\d{8}-\\d{6})\"\\.$")))
        << error;
    EXPECT_EQ(kept[1].str().substr(0, CsvPath().size()), CsvPath());
    EXPECT_EQ(ReadFile(kept[1].str()), content);

    Store->SaveBackups();
    EXPECT_EQ(ReadFile(kept[1].str()), content) << "the save leaves the kept copy alone";
    EXPECT_EQ(ReadFile(CsvPath()), Header + "\"1\",\" \",\"M\",,,,,,\r\n");
}

TEST_F(JobFileTest, UnreadFileThatCouldNotBeKeptAtOnceIsMovedAsideBeforeTheNextSave) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"bad\",,,,,\r\n";
    WriteFile(CsvPath(), content);
    platform::InjectFault(platform::FaultPoint::Create, std::errc::no_space_on_device);
    std::string error = LoadError();
    platform::ClearFaults();
    EXPECT_NE(error.find("it will be moved aside before the next save."), std::string::npos)
        << error;
    EXPECT_EQ(TreeOf(Temp / "config/zan/Varnholt"), std::set<std::string>{"backups.csv"});

    Store->SaveBackups();
    std::set<std::string> files = TreeOf(Temp / "config/zan/Varnholt");
    ASSERT_EQ(files.size(), 2u);
    std::string kept = Temp / "config/zan/Varnholt/" + *files.rbegin();
    EXPECT_NE(kept.find("backups.csv.unread-"), std::string::npos);
    EXPECT_EQ(ReadFile(kept), content);
}

#ifndef _WIN32
TEST_F(JobFileTest, UnreadableFileIsMovedAsideAndNotOverwritten) {
    const std::string content = Header + "\"1\",\" \",\"M\",\"7\",,,,,\r\n";
    WriteFile(CsvPath(), content);
    ::chmod(CsvPath().c_str(), 0);
    std::string error = RunUnprivileged(Temp.Path(), [&] {
        std::string text = LoadError();
        Store->SaveBackups();
        return text;
    });
    std::smatch kept;
    ASSERT_TRUE(std::regex_search(error, kept, std::regex("kept as \"(.*)\"\\.$"))) << error;
    EXPECT_EQ(error.substr(0, error.find(". The")),
              "Cannot open file \"" + CsvPath() + "\". Permission denied");
    ::chmod(kept[1].str().c_str(), 0600);
    EXPECT_EQ(ReadFile(kept[1].str()), content);
    EXPECT_EQ(ReadFile(CsvPath()), Header) << "the next save starts a new file";
}
#endif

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
    Store->SaveBackups();
    AddJob();
    std::string folder = Temp / "config/zan/Varnholt";
    ::chmod(folder.c_str(), 0555);
    std::string error = RunUnprivileged(Temp.Path(), [&] { return SaveError(); });
    EXPECT_EQ(error, "Cannot create file \"" + CsvPath() + "\". Permission denied");
    EXPECT_EQ(ReadFile(CsvPath()), Header);
}

TEST_F(JobFileTest, RefusedFolderGivesAnInputOutputError) {
    std::filesystem::create_directories(ConfigFolder());
    ::chmod(ConfigFolder().c_str(), 0555);
    std::string error = RunUnprivileged(Temp.Path(), [&] { return SaveError(); });
    ::chmod(ConfigFolder().c_str(), 0755);
    EXPECT_EQ(error, "File access denied");
    EXPECT_FALSE(std::filesystem::exists(CsvPath()));
}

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
constexpr int NameTaken = EEXIST;
#endif

TEST_F(JobFileTest, FolderThatCannotBeCreatedGivesAnInputOutputError) {
    for (const char* blocker : {"zan", "zan/Varnholt"}) {
        SCOPED_TRACE(blocker);
        std::filesystem::remove_all(ConfigFolder());
        WriteFile(Temp / ("config/" + std::string(blocker)), "a file where a folder must go");
        EXPECT_EQ(SaveError(), "I/O error " + std::to_string(NameTaken));
        EXPECT_FALSE(std::filesystem::exists(CsvPath()));
    }
}

TEST(JobFileFormat, EscapeAndUnescapeAreInverse) {
    const std::string text = std::string("a%b\rc\nd") + '\0' + "e\"f";
    EXPECT_EQ(EscapeText(text), std::string("a%%b%cc%nd%0e\"f"));
    EXPECT_EQ(UnescapeText(EscapeText(text)), text);
    EXPECT_EQ(UnescapeText("%x%"), "x");
}

} // namespace
} // namespace varnholt::test
