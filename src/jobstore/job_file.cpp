#include "jobstore/job_file.h"

#include "jobstore/date_time_text.h"
#include "jobstore/dm_config.h"
#include "platform/app_data.h"
#include "platform/file_system.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace varnholt {
namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsLineEndByte(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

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

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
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
        throw EJobStoreError(InOutErrorText(error));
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

// A free name beside the job file, with the date and time, for a file that failed to load.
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

// Joins the note about the unread file to an error's text as a sentence of its own.
std::string WithNote(std::string text, const std::string& note) {
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text + " " + note;
}

} // namespace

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
        if (end + 1 >= bytes.size())
            break; // no line end, or a single line-end byte at the very end
        lines.emplace_back(bytes.substr(start, end - start));
        start = IsLineEndByte(bytes[end + 1]) ? end + 2 : end + 1;
    }
    return lines;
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

std::string JobLine(const TJobRecord& job, const platform::DateTimeFormats& formats) {
    std::string line;
    for (const JobFieldDef& def : JobFields) {
        const FieldValue& value = job[def.Field];
        if (const auto* number = std::get_if<std::int32_t>(&value))
            line += Quoted(std::to_string(*number));
        else if (const auto* text = std::get_if<std::string>(&value))
            line += def.Kind == FieldKind::Memo && text->empty() ? std::string()
                                                                 : Quoted(EscapeText(*text));
        else if (const auto* date = std::get_if<double>(&value))
            line += Quoted(FormatDateTime(*date, formats));
        line += ',';
    }
    return line;
}

std::string JobFilePath() {
    std::string folder = platform::AppDataFolder();
    if (folder.empty() || folder.back() != platform::PathSeparator)
        folder += platform::PathSeparator;
    return folder + "zan" + platform::PathSeparator + "Varnholt" + platform::PathSeparator +
           "backups.csv";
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

    if (UnreadFilePending) {
        // The file that failed to load must not be written over: move it aside first.
        if (platform::EntryExists(path)) {
            std::string kept = UnreadFileName(path);
            if (std::error_code error = platform::ReplaceFile(path, kept))
                throw EJobStoreError(CannotCreate(kept, error));
        }
        UnreadFilePending = false;
    }

    // The new content goes to a temporary file that replaces the old one only when it is
    // whole on the disk: a save cut short leaves the old jobs, not a part of the new.
    platform::ReplacingFile file;
    if (std::error_code error = file.Create(path))
        throw EJobStoreError(CannotCreate(path, error));
    platform::DateTimeFormats formats = Table.Formats();
    auto writeLine = [&](std::string line) {
        line += LineEnd;
        if (file.Write(line.data(), line.size()))
            throw EJobStoreError("Stream write error");
    };
    writeLine(HeaderLine());
    for (const TJobRecord& job : Table.Jobs())
        writeLine(JobLine(job, formats));
    if (file.Flush())
        throw EJobStoreError("Stream write error");
    if (std::error_code error = file.Replace())
        throw EJobStoreError(CannotCreate(path, error));
}

void TDmConfig::KeepUnreadFile(const std::string& path, const std::string* content,
                               std::string& note) {
    std::string kept = UnreadFileName(path);
    // The bytes already read are copied, so the file stays where it was; a file that could
    // not be read is moved aside instead.
    std::error_code error = content != nullptr ? platform::ReplaceFileContent(kept, *content)
                                               : platform::ReplaceFile(path, kept);
    if (!error) {
        note = "The unread file was kept as \"" + kept + "\".";
        return;
    }
    UnreadFilePending = true;
    note = "The unread file could not be kept as \"" + kept + "\" (" + error.message() +
           "); it will be moved aside before the next save.";
}

void TDmConfig::LoadBackups() {
    auto unit = LockUnit();
    std::string path = GetCSVPath();
    if (!platform::EntryExists(path))
        return;

    std::string content;
    {
        platform::File file;
        std::error_code error = file.OpenForReading(path);
        char buffer[65536];
        std::size_t got = 0;
        while (!error && !(error = file.Read(buffer, sizeof buffer, got)) && got > 0)
            content.append(buffer, got);
        if (error) {
            file.Close();
            std::string note;
            KeepUnreadFile(path, nullptr, note);
            throw EJobStoreError(
                WithNote("Cannot open file \"" + path + "\". " + error.message(), note));
        }
    }

    TControlsHold hold(KbmBackups);
    bool storedSome = false;
    try {
        std::string_view bytes = content;
        // A byte-order mark (as some editors write) would otherwise hide the first title.
        if (bytes.substr(0, ByteOrderMark.size()) == ByteOrderMark)
            bytes.remove_prefix(ByteOrderMark.size());
        std::vector<std::string> lines = SplitLines(bytes);
        // A last line cut off before its line end is left out, but its bytes are the user's:
        // the file is moved aside before the next save rather than written over.
        std::size_t lineEnds = 0;
        while (lineEnds < bytes.size() && IsLineEndByte(bytes[bytes.size() - 1 - lineEnds]))
            ++lineEnds;
        if (lineEnds < 2 && lineEnds < bytes.size())
            UnreadFilePending = true;
        if (lines.empty())
            return;

        std::vector<std::optional<JobField>> columns;
        if (lines[0].empty()) {
            // No titles at all: the values stand in field order.
            for (const JobFieldDef& def : JobFields)
                columns.emplace_back(def.Field);
        } else {
            for (const std::optional<std::string>& title : SplitFields(lines[0])) {
                std::optional<JobField> column;
                std::string name = AsciiUpper(title.value_or(std::string()));
                for (const JobFieldDef& def : JobFields)
                    if (AsciiUpper(def.DisplayTitle) == name)
                        column = def.Field;
                columns.push_back(column);
            }
            // Titles of which none is known are no job list (another file, or garbage): read
            // as jobs, every line would become a blank job and the next save would lose it.
            if (std::none_of(
                    columns.begin(), columns.end(),
                    [](const std::optional<JobField>& column) { return column.has_value(); }))
                throw EJobStoreError("The first line of the file names no column of the job list");
        }

        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty())
                continue;
            KbmBackups.Append();
            storedSome = false;
            std::vector<std::optional<std::string>> fields = SplitFields(lines[i]);
            for (std::size_t k = 0; k < fields.size() && k < columns.size(); ++k) {
                if (!columns[k])
                    continue;
                TField field = KbmBackups.Field(*columns[k]);
                if (!fields[k])
                    field.Clear();
                else if (field.Def().Kind == FieldKind::Text || field.Def().Kind == FieldKind::Memo)
                    field.SetAsString(UnescapeText(*fields[k]));
                else
                    field.SetAsString(*fields[k]);
                storedSome = true;
            }
            KbmBackups.Post();
        }
        KbmBackups.First();
    } catch (const EJobStoreError& error) {
        // The job being read keeps what was read of it; one of which nothing could be read
        // is no job at all.
        if (KbmBackups.GetState() != TJobCursor::State::Browse) {
            if (storedSome)
                KbmBackups.Post();
            else
                KbmBackups.Cancel();
        }
        KbmBackups.First();
        std::string note;
        KeepUnreadFile(path, &content, note);
        throw EJobStoreError(WithNote(error.what(), note));
    }
}

} // namespace varnholt
