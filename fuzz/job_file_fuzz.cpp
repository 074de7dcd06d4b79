// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the job file. Reading must never crash, hang or leak; every job it gives the
// table has an ID of its own; and a file that loads must come back unchanged through a save
// and a reload: the program reads back whatever it wrote, or a restart would quietly change
// the user's jobs. The bytes go to the parser directly and the saves stay in memory, as the
// job store's LoadBackups and SaveBackups read and write them.

#include "jobstore/dm_config.h"
#include "jobstore/job_file.h"
#include "jobstore/job_file_parser.h"
#include "platform/local_time.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace {

// Fixed, so that reading the forms older versions wrote does not depend on the machine's locale.
const varnholt::platform::DateTimeFormats Formats{"%d.%m.%Y", "%H:%M:%S"};
// The name the messages give the job file.
const std::string FileName = "backups.csv";

std::string Dump(const std::vector<varnholt::JobRecord>& jobs) {
    std::string text;
    for (const varnholt::JobRecord& job : jobs) {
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
std::vector<varnholt::JobRecord> ToTheSecond(std::vector<varnholt::JobRecord> jobs) {
    for (varnholt::JobRecord& job : jobs) {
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

// Every job has an ID of its own, and none lies above LastBackupID.
void CheckIds(const std::vector<varnholt::JobRecord>& jobs, std::int32_t lastId) {
    std::set<std::int32_t> seen;
    for (const varnholt::JobRecord& job : jobs) {
        const auto* id = std::get_if<std::int32_t>(&job[varnholt::JobField::ID]);
        if (id == nullptr)
            Fail("a loaded job has no ID", Dump({job}));
        if (!seen.insert(*id).second)
            Fail("two loaded jobs share an ID", Dump(jobs));
        if (*id > lastId)
            Fail("an ID lies above LastBackupID", Dump({job}) + std::to_string(lastId));
    }
}

// The bytes read into a new job store, as LoadBackups reads a job file: the text of the error
// at which the reading stopped, or an empty text.
std::string LoadError(varnholt::TDmConfig& store, const std::string& bytes) {
    try {
        store.ApplyJobFile(varnholt::ParseJobFile(bytes, Formats), FileName);
    } catch (const varnholt::JobStoreError& error) {
        return error.what();
    }
    return std::string();
}

// The bytes that SaveBackups writes for the table.
std::string Saved(const varnholt::TDmConfig& store) {
    std::string text;
    for (const std::string& line : varnholt::JobFileLines(store.Jobs()))
        text += line;
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::vector<varnholt::JobRecord> loaded;
    std::int32_t lastId = 0;
    bool inPart = false;
    std::string saved;
    {
        varnholt::TDmConfig store;
        bool failed = !LoadError(store, input).empty();
        CheckIds(store.Jobs(), store.LastBackupID);
        if (failed)
            return 0;
        loaded = ToTheSecond(store.Jobs());
        lastId = store.LastBackupID;
        inPart = store.LoadedInPart();
        saved = Saved(store);
    }

    varnholt::TDmConfig reloaded;
    if (std::string error = LoadError(reloaded, saved); !error.empty())
        Fail("the saved file does not load", error);
    if (!reloaded.LoadWarnings().empty() || reloaded.LoadedInPart())
        Fail("the saved file does not read whole",
             reloaded.LoadWarnings().empty() ? std::string("in part") : reloaded.LoadWarnings()[0]);
    std::vector<varnholt::JobRecord> again = reloaded.Jobs();
    if (again != loaded)
        Fail("the reloaded table differs",
             "loaded:\n" + Dump(loaded) + "reloaded:\n" + Dump(again));
    // The numbers of jobs that were not read (a last line cut off) are not in the saved file.
    if (inPart ? reloaded.LastBackupID > lastId : reloaded.LastBackupID != lastId)
        Fail("the reloaded LastBackupID differs",
             std::to_string(lastId) + " against " + std::to_string(reloaded.LastBackupID));
    // Saving what was read back writes the same bytes: the file settles after one save.
    if (std::string resaved = Saved(reloaded); resaved != saved)
        Fail("the second save differs", "first:\n" + saved + "second:\n" + resaved);
    return 0;
}
