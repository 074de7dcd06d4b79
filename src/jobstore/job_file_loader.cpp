// Reading the job file into the job table: the lines as they come (CR LF, LF or CR), the
// columns by their titles, each value into its field. What cannot be taken as it stands is
// told, and nothing of it is lost: reading changes nothing on the disk, the first save moves
// a file that was not read whole aside, and no number of a job in it is given out again.

#include "jobstore/date_time_text.h"
#include "jobstore/dm_config.h"
#include "jobstore/job_file.h"
#include "platform/file_system.h"

#include <algorithm>
#include <set>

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
        throw EJobStoreError("The first line of the file names no column of the job list");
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

// Line numbers as an editor shows them, counted from 1.
std::string LineOf(std::size_t index, const std::string& path) {
    return "line " + std::to_string(index + 1) + " of \"" + path + "\"";
}

std::string KeptAtNextChange() {
    return "The file stays as it is until the next change, which first moves it aside as "
           "backups.csv.unread-<date>-<time>.";
}

// Joins a note to an error's text as a sentence of its own.
std::string WithNote(std::string text, const std::string& note) {
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text + " " + note;
}

} // namespace

void TDmConfig::GiveEveryJobItsOwnID(const std::vector<std::size_t>& lines) {
    const std::string path = GetCSVPath();
    std::set<std::int32_t> seen;
    std::vector<TJobRecord> jobs = Table.Jobs();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto* id = std::get_if<std::int32_t>(&jobs[i][JobField::ID]);
        if (id != nullptr && seen.insert(*id).second)
            continue;
        // The write-back of a run finds its job by ID: a job that shares one, or has none,
        // would have another's outcome written over it, or its own never written.
        std::int32_t fresh = NewJobID();
        KbmBackups.MoveTo(static_cast<int>(i));
        {
            TChangeScope edit(KbmBackups, TChangeScope::Begin::Edit);
            KbmBackups.Field(JobField::ID).SetAsInteger(fresh);
            KbmBackups.Post();
        }
        seen.insert(fresh);
        std::string where = LineOf(lines[i], path);
        Warnings.push_back(id != nullptr ? "Job #" + std::to_string(*id) + " on " + where +
                                               " has the ID of a job before it: it is job #" +
                                               std::to_string(fresh) + " now."
                                         : "The job on " + where + " has no ID: it is job #" +
                                               std::to_string(fresh) + " now.");
    }
    KbmBackups.First();
}

void TDmConfig::LoadBackups() {
    auto unit = LockUnit();
    Warnings.clear();
    UnreadFilePending = false;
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
            UnreadFilePending = true;
            ChangesAtLoad = Table.ChangeCount();
            throw EJobStoreError(WithNote("Cannot open file \"" + path + "\". " + error.message(),
                                          KeptAtNextChange()));
        }
    }

    std::string_view bytes = content;
    // A byte-order mark (as some editors write) would otherwise hide the first title.
    if (bytes.starts_with(ByteOrderMark))
        bytes.remove_prefix(ByteOrderMark.size());
    const std::vector<std::string> lines = SplitLines(bytes);
    // A last line without a line end is whole when an editor left the end out; one that a
    // save cut short is left out, and its bytes stay in the file until a save moves it aside.
    const bool unended = !bytes.empty() && !IsLineEndByte(bytes.back());
    std::optional<std::size_t> cutOff;
    if (unended && !IsWholeLine(lines.back(), 0))
        cutOff = lines.size() - 1;

    TControlsHold hold(KbmBackups);
    Columns columns;
    std::vector<std::size_t> jobLines; // the line of each job read, in table order
    std::size_t at = 0;                // the line being read
    bool storedSome = false;
    auto finish = [&] {
        KbmBackups.First();
        if (std::optional<std::int32_t> highest = HighestID(lines, columns, cutOff))
            LastBackupID = std::max(LastBackupID, *highest);
        GiveEveryJobItsOwnID(jobLines);
        ChangesAtLoad = Table.ChangeCount();
    };
    try {
        if (!lines.empty() && cutOff != 0) {
            columns = ColumnsOf(lines[0]);
            if (unended && !IsWholeLine(lines.back(), columns.size()))
                cutOff = lines.size() - 1;
        }
        for (at = 1; at < lines.size() && at != cutOff; ++at) {
            if (lines[at].empty())
                continue;
            KbmBackups.Append();
            jobLines.push_back(at);
            storedSome = false;
            std::vector<std::optional<std::string>> fields = SplitFields(lines[at]);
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
    } catch (const EJobStoreError& error) {
        // The job being read keeps what was read of it; one of which nothing could be read
        // is no job at all.
        if (KbmBackups.GetState() != TJobCursor::State::Browse) {
            if (storedSome) {
                KbmBackups.Post();
            } else {
                KbmBackups.Cancel();
                jobLines.pop_back();
            }
        }
        finish();
        UnreadFilePending = true;
        throw EJobStoreError(WithNote(error.what(), "Reading stopped at " + LineOf(at, path) +
                                                        ". " + KeptAtNextChange()));
    }
    if (cutOff) {
        UnreadFilePending = true;
        Warnings.push_back("The last line, " + LineOf(*cutOff, path) +
                           ", is cut off in the middle: it was left out. " + KeptAtNextChange());
    }
    finish();
}

} // namespace varnholt
