// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_file.h"

#include "jobstore/date_time_text.h"
#include "jobstore/dm_config.h"
#include "platform/app_data.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace varnholt {
namespace {

constexpr std::string_view LineEnd = "\r\n";

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The folder above; a root keeps its separator.
std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of(platform::PathSeparator);
    if (slash == std::string::npos)
        return std::string(1, platform::PathSeparator);
    std::string folder = path.substr(0, slash + 1);
    return platform::IsRootPath(folder) ? folder : path.substr(0, slash);
}

// The text of an input/output error of a folder that could not be made.
std::string InOutErrorText(const std::error_code& error) {
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "File access denied";
    return "I/O error " + std::to_string(error.value());
}

void CreateMissingFolder(const std::string& folder) {
    if (platform::FolderExists(folder))
        return;
    if (std::error_code error = platform::CreateFolder(folder))
        throw JobStoreError(InOutErrorText(error));
}

// The application-data folder may be missing on a fresh POSIX account (~/.config is made by
// the first program that needs it), so it is made with every missing level above it.
void CreateFolderPath(const std::string& folder) {
    if (platform::IsRootPath(folder) || platform::FolderExists(folder))
        return;
    CreateFolderPath(FolderOf(folder));
    CreateMissingFolder(folder);
}

std::string CannotCreate(const std::string& path, const std::error_code& error) {
    return "Cannot create file \"" + path + "\". " + error.message();
}

// A free name beside the job file, with the date and time, for a file that could not be read
// whole.
std::string UnreadFileName(const std::string& path) {
    platform::CalendarTime now = platform::DecodeDateTime(platform::NowLocal());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.Year, now.Month, now.Day,
                  now.Hour, now.Minute, now.Second);
    std::string name = path + ".unread-" + stamp;
    std::string candidate = name;
    for (int n = 2; platform::EntryExists(candidate); ++n)
        candidate = name + "-" + std::to_string(n);
    return candidate;
}

} // namespace

bool IsLineEndByte(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

std::string EscapeText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '%':
            escaped += "%%";
            break;
        case '\r':
            escaped += "%c";
            break;
        case '\n':
            escaped += "%n";
            break;
        case '\0':
            escaped += "%0";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

std::string UnescapeText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (++i == text.size())
            break;
        switch (text[i]) {
        case 'c':
            plain += '\r';
            break;
        case 'n':
            plain += '\n';
            break;
        case '0':
            plain += '\0';
            break;
        default:
            plain += text[i];
            break;
        }
    }
    return plain;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && !IsLineEndByte(bytes[end]))
            ++end;
        lines.emplace_back(bytes.substr(start, end - start));
        if (end == bytes.size())
            break;
        bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        start = end + (crLf ? 2 : 1);
    }
    return lines;
}

bool IsWholeLine(std::string_view line, std::size_t columns) {
    // Doubled quotes inside a quoted stretch come in pairs, so an odd count leaves one open.
    if (std::count(line.begin(), line.end(), '"') % 2 != 0)
        return false;
    return SplitFields(line).size() >= columns;
}

std::vector<std::optional<std::string>> SplitFields(std::string_view line) {
    std::vector<std::optional<std::string>> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        std::string value;
        bool quotedStretch = false;
        bool inQuotes = false;
        for (; at < line.size(); ++at) {
            char c = line[at];
            if (inQuotes) {
                if (c != '"') {
                    value += c;
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    value += '"';
                    ++at;
                } else {
                    inQuotes = false;
                }
            } else if (c == '"') {
                inQuotes = true;
                quotedStretch = true;
            } else if (c == ',') {
                break;
            } else {
                value += c;
            }
        }
        ++at; // the comma
        if (value.empty() && !quotedStretch)
            fields.emplace_back(std::nullopt);
        else
            fields.emplace_back(std::move(value));
    }
    return fields;
}

std::string HeaderLine() {
    std::string line;
    for (const JobFieldDef& def : JobFields)
        line += Quoted(def.DisplayTitle) + ",";
    return line;
}

std::string JobLine(const JobRecord& job) {
    std::string line;
    for (const JobFieldDef& def : JobFields) {
        const FieldValue& value = job[def.Field];
        if (const auto* number = std::get_if<std::int32_t>(&value))
            line += Quoted(std::to_string(*number));
        else if (const auto* text = std::get_if<std::string>(&value))
            line += def.Kind == FieldKind::Memo && text->empty() ? std::string()
                                                                 : Quoted(EscapeText(*text));
        else if (const auto* date = std::get_if<double>(&value))
            line += Quoted(FormatFileDateTime(*date));
        line += ',';
    }
    return line;
}

std::vector<std::string> JobFileLines(const std::vector<JobRecord>& jobs) {
    std::vector<std::string> lines{HeaderLine() + std::string(LineEnd)};
    for (const JobRecord& job : jobs)
        lines.push_back(JobLine(job) + std::string(LineEnd));
    return lines;
}

std::string JobFilePath() {
    std::string path = platform::AppDataFolder();
    for (const char* name : {"zan", "Varnholt", "backups.csv"})
        path = platform::JoinPath(path, name);
    return path;
}

// ---- TDmConfig: the job file ----

std::string TDmConfig::GetCSVPath() const {
    return JobFilePath();
}

void TDmConfig::SaveBackups() {
    auto unit = LockUnit();
    std::string path = GetCSVPath();
    std::string product = FolderOf(path);
    std::string maker = FolderOf(product);
    CreateFolderPath(FolderOf(maker));
    CreateMissingFolder(maker);
    CreateMissingFolder(product);

    // From the read of what another process wrote to the write of the whole: no change of
    // another can fall in between and be lost.
    JobFileHold hold(*this);
    TakeInChangesOnDisk();
    if (UnreadFilePending) {
        // The file that could not be read whole must not be written over: move it aside first.
        if (platform::EntryExists(path)) {
            std::string kept = UnreadFileName(path);
            if (std::error_code error = platform::ReplaceFile(path, kept))
                throw JobStoreError(CannotCreate(kept, error));
            KeptUnreadFile = kept;
        }
        UnreadFilePending = false;
    }

    // The new content goes to a temporary file that replaces the old one only when it is
    // whole on the disk: a save cut short leaves the old jobs, not a part of the new.
    platform::ReplacingFile file;
    if (std::error_code error = file.Create(path))
        throw JobStoreError(CannotCreate(path, error));
    std::string content;
    for (const std::string& line : JobFileLines(Table.Jobs())) {
        if (file.Write(line.data(), line.size()))
            throw JobStoreError("Stream write error");
        content += line;
    }
    if (file.Flush())
        throw JobStoreError("Stream write error");
    if (std::error_code error = file.Replace())
        throw JobStoreError(CannotCreate(path, error));
    FileAsKnown = std::move(content);
    RememberJobs();
}

void TDmConfig::SaveBackupsOnShutdown() {
    auto unit = LockUnit();
    // Closing changes nothing: a file that could not be read whole stays as the user left it
    // until a change of the table has to write over it.
    if (UnreadFilePending && Table.ChangeCount() == ChangesAtLoad)
        return;
    SaveBackups();
}

std::string TDmConfig::TakeKeptUnreadFile() {
    auto unit = LockUnit();
    return std::exchange(KeptUnreadFile, std::string());
}

bool TDmConfig::LoadedInPart() const {
    std::lock_guard guard(Table.Lock());
    return UnreadFilePending;
}

} // namespace varnholt
