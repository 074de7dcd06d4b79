// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the job file's text into jobs. What cannot be taken as it stands is told, and no job
// is lost: the loader keeps a file that was not read whole until a save moves it aside, no
// number of a job in it is given out again, and a job whose last update cannot be read stays,
// due.

#include "jobstore/job_file_parser.h"

#include "jobstore/date_time_text.h"
#include "jobstore/job_file.h"

#include <algorithm>

namespace varnholt {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

using Columns = std::vector<std::optional<JobField>>;

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The job field of each column of the header line; none for a title that names no field.
Columns ColumnsOf(const std::string& header) {
    Columns columns;
    if (header.empty()) {
        // No titles at all: the values stand in field order.
        for (const JobFieldDef& def : JobFields)
            columns.emplace_back(def.Field);
        return columns;
    }
    for (const std::optional<std::string>& title : SplitFields(header)) {
        std::optional<JobField> column;
        std::string name = AsciiUpper(title.value_or(std::string()));
        for (const JobFieldDef& def : JobFields)
            if (AsciiUpper(def.DisplayTitle) == name)
                column = def.Field;
        // A title given twice names its field once, by its first column: the later one is
        // read like an unknown title, or a job's ID would be one thing to the table and
        // another to the count of numbers given out.
        if (column && std::find(columns.begin(), columns.end(), column) != columns.end())
            column.reset();
        columns.push_back(column);
    }
    // Titles of which none is known are no job list (another file, or garbage): read as jobs,
    // every line would become a blank job and the next save would lose it.
    if (std::none_of(columns.begin(), columns.end(),
                     [](const std::optional<JobField>& column) { return column.has_value(); }))
        throw JobStoreError("The first line of the file names no column of the job list");
    return columns;
}

// The part of a line cut off in the middle that holds whole fields: up to its last comma
// outside quotes. The field after it may have lost its end ("12" cut to "1").
std::string_view WholeFieldsOf(std::string_view line) {
    bool inQuotes = false;
    std::size_t end = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            inQuotes = !inQuotes;
        else if (line[i] == ',' && !inQuotes)
            end = i + 1;
    }
    return line.substr(0, end);
}

// The highest ID that a job line holds, read into the table or not.
std::optional<std::int32_t> HighestID(const std::vector<std::string>& lines, const Columns& columns,
                                      std::optional<std::size_t> cutOff) {
    std::optional<std::int32_t> highest;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = i == cutOff ? WholeFieldsOf(lines[i]) : std::string_view(lines[i]);
        std::vector<std::optional<std::string>> fields = SplitFields(line);
        for (std::size_t k = 0; k < fields.size() && k < columns.size(); ++k) {
            std::int32_t id = 0;
            if (columns[k] == JobField::ID && fields[k] && ParseInteger(*fields[k], id))
                highest = std::max(highest.value_or(id), id);
        }
    }
    return highest;
}

// The value of a last update; empty, and told, when it cannot be read.
FieldValue ReadDate(const std::string& text, std::size_t at,
                    const platform::DateTimeFormats& formats, ParsedJobFile& file) {
    if (text.empty())
        return std::monostate{};
    double value = 0;
    FileDateReading reading = ParseFileDateTime(text, formats, value);
    if (reading == FileDateReading::Read)
        return value;
    file.UnreadDates.push_back({text, at, reading == FileDateReading::Ambiguous});
    return std::monostate{};
}

// Appends the job of one line. A number that cannot be read ends the job there: the fields
// before it are kept, and a job of which nothing could be read is no job at all.
void ReadJob(const std::string& line, std::size_t at, const Columns& columns,
             const platform::DateTimeFormats& formats, ParsedJobFile& file) {
    JobRecord job;
    bool storedSome = false;
    auto keep = [&] {
        file.Jobs.push_back(std::move(job));
        file.JobLines.push_back(at);
    };
    std::vector<std::optional<std::string>> fields = SplitFields(line);
    try {
        for (std::size_t k = 0; k < fields.size() && k < columns.size(); ++k) {
            if (!columns[k])
                continue;
            JobField field = *columns[k];
            FieldKind kind = DefOf(field).Kind;
            if (!fields[k])
                job[field] = std::monostate{};
            else if (kind == FieldKind::DateTime)
                job[field] = ReadDate(*fields[k], at, formats, file);
            else if (kind == FieldKind::Text || kind == FieldKind::Memo)
                job[field] = FieldValueFromText(field, UnescapeText(*fields[k]), formats);
            else
                job[field] = FieldValueFromText(field, *fields[k], formats);
            storedSome = true;
        }
    } catch (const JobStoreError&) {
        if (storedSome)
            keep();
        throw;
    }
    keep();
}

} // namespace

ParsedJobFile ParseJobFile(std::string_view bytes, const platform::DateTimeFormats& formats) {
    ParsedJobFile file;
    // A byte-order mark (as some editors write) would otherwise hide the first title.
    if (bytes.starts_with(ByteOrderMark))
        bytes.remove_prefix(ByteOrderMark.size());
    const std::vector<std::string> lines = SplitLines(bytes);
    // A last line without a line end is whole when an editor left the end out; one that a
    // save cut short is left out, and its bytes stay in the file until a save moves it aside.
    const bool unended = !bytes.empty() && !IsLineEndByte(bytes.back());
    if (unended && !IsWholeLine(lines.back(), 0))
        file.CutOffLine = lines.size() - 1;

    Columns columns;
    std::size_t at = 0; // the line being read
    try {
        if (!lines.empty() && file.CutOffLine != 0) {
            columns = ColumnsOf(lines[0]);
            if (unended && !IsWholeLine(lines.back(), columns.size()))
                file.CutOffLine = lines.size() - 1;
        }
        for (at = 1; at < lines.size() && at != file.CutOffLine; ++at)
            if (!lines[at].empty())
                ReadJob(lines[at], at, columns, formats, file);
    } catch (const JobStoreError& error) {
        file.Error = JobFileError{error.what(), at};
    }
    file.HighestID = HighestID(lines, columns, file.CutOffLine);
    return file;
}

} // namespace varnholt
