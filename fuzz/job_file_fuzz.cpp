// Any bytes as the job file. Loading must never crash, hang or leak, nor change anything on
// the disk; every job it gives has an ID of its own; and a file that loads must come back
// unchanged through a save and a reload: the program reads back whatever it wrote, or a
// restart would quietly change the user's jobs.

#include "jobstore/dm_config.h"
#include "jobstore/job_file.h"
#include "platform/local_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

// The application-data folder of every run: a fresh temporary folder, removed at exit.
std::string ConfigFolder;
// Its zan/Varnholt folder, where the job file and any kept unread file go.
std::string ProductFolder;
std::string CsvPath;

// Fixed, so that the round trip does not depend on the machine's locale.
const varnholt::platform::DateTimeFormats Formats{"%d.%m.%Y", "%H:%M:%S"};

void RemoveConfigFolder() {
    std::error_code error;
    stdfs::remove_all(ConfigFolder, error);
}

void WriteJobFile(const std::uint8_t* data, std::size_t size) {
    int fd = ::open(CsvPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("job_file_fuzz: open");
        std::abort();
    }
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            std::perror("job_file_fuzz: write");
            std::abort();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::string ReadJobFile() {
    std::ifstream in(CsvPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A save after a load in part moves the file aside; without this every such input would leave
// one more file behind and slow the next.
void ClearProductFolder() {
    std::error_code error;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(ProductFolder, error))
        stdfs::remove_all(entry.path(), error);
}

std::string Dump(const std::vector<varnholt::TJobRecord>& jobs) {
    std::string text;
    for (const varnholt::TJobRecord& job : jobs) {
        for (const varnholt::FieldValue& value : job.Values) {
            if (std::holds_alternative<std::monostate>(value))
                text += "-";
            else if (const auto* number = std::get_if<std::int32_t>(&value))
                text += std::to_string(*number);
            else if (const auto* string = std::get_if<std::string>(&value))
                text += "'" + varnholt::EscapeText(*string) + "'";
            else if (const auto* date = std::get_if<double>(&value)) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "%.17g", *date);
                text += buffer;
            }
            text += ' ';
        }
        text += '\n';
    }
    return text;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "job_file_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The file holds date-times to the second (ISO texts may carry a fraction, which the table
// keeps until the next save); everything else must come back exactly.
std::vector<varnholt::TJobRecord> ToTheSecond(std::vector<varnholt::TJobRecord> jobs) {
    for (varnholt::TJobRecord& job : jobs) {
        for (varnholt::FieldValue& value : job.Values) {
            if (auto* date = std::get_if<double>(&value)) {
                varnholt::platform::CalendarTime time = varnholt::platform::DecodeDateTime(*date);
                time.Millisecond = 0;
                if (!varnholt::platform::EncodeDateTime(time, *date))
                    Fail("a loaded date-time has no calendar form", Dump({job}));
            }
        }
    }
    return jobs;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every save syncs the file and its folder to the disk; in memory (tmpfs) that costs
    // nothing, on a disk it would cut the executions a second from thousands to tens.
    const char* base = std::getenv("TMPDIR");
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        base = "/dev/shm";
    std::string pattern =
        std::string(base != nullptr && *base ? base : "/tmp") + "/varnholt-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("job_file_fuzz: mkdtemp");
        std::abort();
    }
    ConfigFolder = pattern;
    ProductFolder = ConfigFolder + "/zan/Varnholt";
    CsvPath = ProductFolder + "/backups.csv";
    ::setenv("XDG_CONFIG_HOME", ConfigFolder.c_str(), 1);
    stdfs::create_directories(ProductFolder);
    std::atexit(RemoveConfigFolder);
    return 0;
}

namespace {

// Only the job file may stand in the product folder: anything else was written by the load.
bool ProductFolderHoldsTheJobFileAlone() {
    std::error_code error;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(ProductFolder, error))
        if (entry.path().filename() != "backups.csv")
            return false;
    return true;
}

// Every job has an ID of its own, and none lies above LastBackupID.
void CheckIds(const std::vector<varnholt::TJobRecord>& jobs, std::int32_t lastId) {
    std::set<std::int32_t> seen;
    for (const varnholt::TJobRecord& job : jobs) {
        const auto* id = std::get_if<std::int32_t>(&job[varnholt::JobField::ID]);
        if (id == nullptr)
            Fail("a loaded job has no ID", Dump({job}));
        if (!seen.insert(*id).second)
            Fail("two loaded jobs share an ID", Dump(jobs));
        if (*id > lastId)
            Fail("an ID lies above LastBackupID", Dump({job}) + std::to_string(lastId));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteJobFile(data, size);
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::vector<varnholt::TJobRecord> loaded;
    std::int32_t lastId = 0;
    bool inPart = false;
    {
        varnholt::TDmConfig store;
        store.UseDateTimeFormats(Formats);
        bool failed = false;
        try {
            store.LoadBackups();
        } catch (const varnholt::EJobStoreError&) {
            failed = true;
        }
        if (ReadJobFile() != input || !ProductFolderHoldsTheJobFileAlone())
            Fail("reading changed the disk", input);
        CheckIds(store.Jobs(), store.LastBackupID);
        if (failed) {
            ClearProductFolder();
            return 0;
        }
        loaded = ToTheSecond(store.Jobs());
        lastId = store.LastBackupID;
        inPart = store.LoadedInPart();
        try {
            store.SaveBackups();
        } catch (const varnholt::EJobStoreError& error) {
            Fail("the save failed", error.what());
        }
    }
    std::string saved = ReadJobFile();

    varnholt::TDmConfig reloaded;
    reloaded.UseDateTimeFormats(Formats);
    try {
        reloaded.LoadBackups();
    } catch (const varnholt::EJobStoreError& error) {
        Fail("the saved file does not load", error.what());
    }
    if (!reloaded.LoadWarnings().empty() || reloaded.LoadedInPart())
        Fail("the saved file does not read whole",
             reloaded.LoadWarnings().empty() ? std::string("in part") : reloaded.LoadWarnings()[0]);
    std::vector<varnholt::TJobRecord> again = reloaded.Jobs();
    if (again != loaded)
        Fail("the reloaded table differs",
             "loaded:\n" + Dump(loaded) + "reloaded:\n" + Dump(again));
    // The numbers of jobs that were not read (a last line cut off) are not in the saved file.
    if (inPart ? reloaded.LastBackupID > lastId : reloaded.LastBackupID != lastId)
        Fail("the reloaded LastBackupID differs",
             std::to_string(lastId) + " against " + std::to_string(reloaded.LastBackupID));
    // Saving what was read back writes the same bytes: the file settles after one save.
    try {
        reloaded.SaveBackups();
    } catch (const varnholt::EJobStoreError& error) {
        Fail("the second save failed", error.what());
    }
    if (std::string resaved = ReadJobFile(); resaved != saved)
        Fail("the second save differs", "first:\n" + saved + "second:\n" + resaved);
    // A file not read whole is moved aside by the first save.
    ClearProductFolder();
    return 0;
}
