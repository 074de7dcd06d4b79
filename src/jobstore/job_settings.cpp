// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_settings.h"

#include "jobstore/run_settings.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "platform/text_values.h"

#include <limits>
#include <string_view>

namespace varnholt {
namespace {

using platform::SameWordIgnoringCase;

constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();

// One setting of a job's section: its name, the numbers it takes, and where it goes.
struct SettingDef {
    std::string_view Name;
    std::int32_t Least;
    std::int32_t Most;
    void (*Set)(JobSettings&, std::int32_t);
    std::int64_t (*Get)(const JobSettings&);
};

const SettingDef Settings[] = {
    {"keep_days", 0, Most, [](JobSettings& s, std::int32_t n) { s.Keep.Days = n; },
     [](const JobSettings& s) -> std::int64_t { return s.Keep.Days; }},
    {"keep_versions", 0, Most, [](JobSettings& s, std::int32_t n) { s.Keep.Versions = n; },
     [](const JobSettings& s) -> std::int64_t { return s.Keep.Versions; }},
    {"hold_files", 1, Most, [](JobSettings& s, std::int32_t n) { s.Hold.MinFiles = n; },
     [](const JobSettings& s) { return s.Hold.MinFiles; }},
    {"hold_percent", 1, 100, [](JobSettings& s, std::int32_t n) { s.Hold.Percent = n; },
     [](const JobSettings& s) -> std::int64_t { return s.Hold.Percent; }},
};

std::string KnownNames() {
    std::string names;
    for (const SettingDef& def : Settings)
        names += (names.empty() ? "" : ", ") + std::string(def.Name);
    return names;
}

std::string SectionName(std::int32_t id) {
    return "job " + std::to_string(id);
}

// Whether a section line's name is the job's: "job N", the word in any letter case.
bool IsJobSection(std::string_view section, std::int32_t id) {
    if (section.size() < 3 || !SameWordIgnoringCase(section.substr(0, 3), "job"))
        return false;
    return platform::ParseWholeNumber(platform::WithoutBlanks(section.substr(3)), id, id)
        .has_value();
}

// Takes one line of the job's section into the settings; why it cannot be used, or "".
std::string ReadSettingLine(std::string_view line, JobSettings& settings) {
    const std::string quoted = "\"" + std::string(line) + "\" is not used: ";
    std::string_view name;
    std::string_view value;
    if (!ini::SplitSetting(line, name, value))
        return quoted + "no \"name = value\" line";
    for (const SettingDef& def : Settings) {
        if (!SameWordIgnoringCase(name, def.Name))
            continue;
        std::string why;
        if (std::optional<std::int32_t> number = ini::ReadNumber(value, def.Least, def.Most, why)) {
            def.Set(settings, *number);
            return {};
        }
        def.Set(settings, static_cast<std::int32_t>(def.Get(JobSettings{})));
        return quoted + why + "; " + std::string(def.Name) + " takes its default";
    }
    return quoted + "no setting has this name (known: " + KnownNames() + ")";
}

// The file's text without the job's section (its "[job N]" line and the lines up to the next
// section), the other lines as they were.
std::string WithoutSection(const std::string& text, std::int32_t id) {
    std::string kept;
    bool inSection = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view whole =
            end == std::string_view::npos ? rest : rest.substr(0, end + 1);
        rest.remove_prefix(whole.size());
        ini::ForEachLine(whole, [&](std::size_t, std::string_view line) {
            if (std::optional<std::string_view> section = ini::SectionOf(line))
                inSection = IsJobSection(*section, id);
        });
        if (!inSection)
            kept += whole;
    }
    if (!kept.empty() && kept.back() != '\n')
        kept += '\n';
    return kept;
}

std::string SectionText(std::int32_t id, const JobSettings& settings) {
    std::string text = "[" + SectionName(id) + "]\n";
    for (const SettingDef& def : Settings)
        text += std::string(def.Name) + " = " + std::to_string(def.Get(settings)) + "\n";
    return text;
}

// Writes the file anew as the text with the job's section replaced by `section`.
std::error_code RewriteSection(const std::string& jobFilePath, std::int32_t id,
                               const std::string& section) {
    const std::string path = JobSettingsPath(jobFilePath);
    std::string text;
    // A file that cannot be read is not written over: the other jobs' sections would go.
    if (std::error_code error = platform::ReadWholeFile(path, text);
        error && platform::KindOf(error) != platform::FailureKind::NotFound)
        return error;
    // The settings of a job may come before the job file was first saved.
    if (std::error_code error = platform::CreateFolderPath(platform::ParentFolder(path)))
        return error;
    return platform::ReplaceFileContent(path, WithoutSection(text, id) + section);
}

} // namespace

std::string JobSettingsPath(const std::string& jobFilePath) {
    return BesideJobFile(jobFilePath, "jobs.ini");
}

JobSettings ReadJobSettings(const std::string& jobFilePath, std::int32_t id,
                            std::vector<std::string>* refusals) {
    JobSettings settings;
    const std::string path = JobSettingsPath(jobFilePath);
    std::string text;
    std::vector<std::string> told;
    if (ini::ReadFile(path, text, told)) {
        bool inSection = false;
        ini::ForEachLine(text, [&](std::size_t number, std::string_view line) {
            if (std::optional<std::string_view> section = ini::SectionOf(line)) {
                inSection = IsJobSection(*section, id);
                return;
            }
            if (!inSection || line.empty())
                return;
            if (std::string why = ReadSettingLine(line, settings); !why.empty())
                told.push_back(path + " line " + std::to_string(number) + ": " + why);
        });
    }
    if (refusals != nullptr)
        refusals->insert(refusals->end(), told.begin(), told.end());
    return settings;
}

std::error_code WriteJobSettings(const std::string& jobFilePath, std::int32_t id,
                                 const JobSettings& settings) {
    return RewriteSection(jobFilePath, id, SectionText(id, settings));
}

std::error_code ForgetJobSettings(const std::string& jobFilePath, std::int32_t id) {
    if (!platform::EntryExists(JobSettingsPath(jobFilePath)))
        return {};
    return RewriteSection(jobFilePath, id, {});
}

} // namespace varnholt
