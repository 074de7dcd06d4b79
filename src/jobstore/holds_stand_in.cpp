// Simple file-backed bodies of job_holds.h and job_settings.h, so that the window builds and
// its tests run before the job store's own bodies are in.

#include "jobstore/job_holds.h"
#include "jobstore/job_settings.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace varnholt {
namespace {

namespace fs = std::filesystem;

// Builds the path of a job's marker file in the holds folder from the job's ID and the suffix. For
// example, job file /data/jobs.csv, ID 12 and ".held" give /data/holds/12.held.
std::string HoldFile(const std::string& jobFilePath, std::int32_t id, const char* suffix) {
    return (fs::path(HoldsFolder(jobFilePath)) / (std::to_string(id) + suffix)).string();
}

std::error_code WriteText(const std::string& path, const std::string& text) {
    std::error_code error;
    // The error from making the folders is not returned on its own. A folder that could not be
    // made shows up as a failed open of the stream below.
    fs::create_directories(fs::path(path).parent_path(), error);
    // Truncates, so any earlier text is replaced. Empty text leaves an empty file, which is how
    // Approve marks an approval.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Any failure to open or write is reported as io_error; the system's own code is not kept.
    return out ? std::error_code() : std::make_error_code(std::errc::io_error);
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt. An existing empty file gives "", so callers can
    // tell a missing file from an empty one.
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::error_code RemoveFile(const std::string& path) {
    std::error_code error;
    // A missing file is no error here: fs::remove then returns false and leaves the error code
    // clear.
    fs::remove(path, error);
    return error;
}

std::string SectionName(std::int32_t id) {
    // For example, ID 5 gives "[job 5]".
    return "[job " + std::to_string(id) + "]";
}

// The file's sections by their heading line, each with its lines.
std::map<std::string, std::string> ReadSections(const std::string& path) {
    std::map<std::string, std::string> sections;
    std::istringstream in(ReadText(path).value_or(""));
    std::string line;
    std::string current;
    // Any line that begins with '[' starts a section. Lines before the first heading are dropped,
    // and a repeated heading adds its lines to the same entry. A missing file reads as "", which
    // gives an empty map. For example, "[job 3]\nkeep_days = 5" gives {"[job 3]": "keep_days =
    // 5\n"}.
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            current = line;
        else if (!current.empty())
            sections[current] += line + "\n";
    }
    return sections;
}

std::error_code WriteSections(const std::string& path,
                              const std::map<std::string, std::string>& sections) {
    std::string text;
    // Sections are written in map order, which sorts by heading text ("[job 10]" comes before
    // "[job 9]"). The whole file is rewritten each time, and an empty map leaves an empty file.
    for (const auto& [name, lines] : sections)
        text += name + "\n" + lines;
    return WriteText(path, text);
}

} // namespace

std::string HoldsFolder(const std::string& jobFilePath) {
    return (fs::path(jobFilePath).parent_path() / "holds").string();
}

std::optional<std::string> ReadHold(const std::string& jobFilePath, std::int32_t id) {
    return ReadText(HoldFile(jobFilePath, id, ".held"));
}

std::error_code WriteHold(const std::string& jobFilePath, std::int32_t id,
                          const std::string& text) {
    return WriteText(HoldFile(jobFilePath, id, ".held"), text);
}

std::error_code ClearHold(const std::string& jobFilePath, std::int32_t id) {
    return RemoveFile(HoldFile(jobFilePath, id, ".held"));
}

std::error_code Approve(const std::string& jobFilePath, std::int32_t id) {
    // An approval is nothing but the existence of this empty file.
    return WriteText(HoldFile(jobFilePath, id, ".approved"), "");
}

bool TakeApproval(const std::string& jobFilePath, std::int32_t id) {
    std::error_code error;
    // True only when a marker was there and got removed. A missing file or a failed removal gives
    // false, so each approval can be taken once.
    return fs::remove(HoldFile(jobFilePath, id, ".approved"), error);
}

std::string JobSettingsPath(const std::string& jobFilePath) {
    return (fs::path(jobFilePath).parent_path() / "jobs.ini").string();
}

JobSettings ReadJobSettings(const std::string& jobFilePath, std::int32_t id,
                            std::vector<std::string>*) {
    JobSettings settings;
    // operator[] on the map gives "" for a job without a section, and then every setting keeps the
    // JobSettings default.
    std::istringstream in(ReadSections(JobSettingsPath(jobFilePath))[SectionName(id)]);
    std::string name;
    std::string equals;
    long long value = 0;
    // Reads name, separator and value as three tokens separated by blanks, and stops at the first
    // triple that does not parse. Unknown names are skipped. For example, "keep_days =
    // 30\nhold_percent = 20\n" sets Days 30 and Percent 20 and leaves the rest at their defaults.
    while (in >> name >> equals >> value) {
        if (name == "keep_days")
            settings.Keep.Days = static_cast<int>(value);
        else if (name == "keep_versions")
            settings.Keep.Versions = static_cast<int>(value);
        else if (name == "hold_files")
            settings.Hold.MinFiles = value;
        else if (name == "hold_percent")
            settings.Hold.Percent = static_cast<int>(value);
    }
    return settings;
}

std::error_code WriteJobSettings(const std::string& jobFilePath, std::int32_t id,
                                 const JobSettings& settings) {
    const std::string path = JobSettingsPath(jobFilePath);
    // Every other job's section is read first and written back unchanged; only this job's section
    // is replaced.
    auto sections = ReadSections(path);
    // Writes all four keys with blanks around '=', the form that ReadJobSettings reads back token
    // by token.
    sections[SectionName(id)] = "keep_days = " + std::to_string(settings.Keep.Days) +
                                "\nkeep_versions = " + std::to_string(settings.Keep.Versions) +
                                "\nhold_files = " + std::to_string(settings.Hold.MinFiles) +
                                "\nhold_percent = " + std::to_string(settings.Hold.Percent) + "\n";
    return WriteSections(path, sections);
}

std::error_code ForgetJobSettings(const std::string& jobFilePath, std::int32_t id) {
    const std::string path = JobSettingsPath(jobFilePath);
    auto sections = ReadSections(path);
    // Erasing a section that is not there changes nothing, but the file is still rewritten.
    sections.erase(SectionName(id));
    return WriteSections(path, sections);
}

} // namespace varnholt
