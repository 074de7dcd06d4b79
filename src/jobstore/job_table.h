// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table of backup jobs: one ordered list of job records in memory, reached through
// cursors that share the records. Each cursor has its own current job and its own edit
// buffer; a post or a removal through one cursor is seen by the other at once.
//
// Every operation takes the job store's lock (a recursive mutex, see TDmConfig::LockUnit), so
// a single operation is safe against the other thread; sequences that must run whole take
// the same lock around themselves.

#include "platform/local_time.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace varnholt {

// An error of the job table or the job file, carrying the text the user is shown.
class JobStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class JobField { ID, Status, Mode, Interval, Source, Target, LastUpdate, Log };
inline constexpr int JobFieldCount = 8;

enum class FieldKind { Integer, Text, DateTime, Memo };

struct JobFieldDef {
    JobField Field;
    std::string_view Name;
    std::string_view DisplayTitle; // the grid's column title and the job file's column name
    FieldKind Kind;
    int DisplayWidth; // in characters; 0 for a field the grid does not show
    bool Shown;
};

inline constexpr std::array<JobFieldDef, JobFieldCount> JobFields{{
    {JobField::ID, "ID", "ID", FieldKind::Integer, 3, true},
    {JobField::Status, "Status", "S", FieldKind::Text, 2, true},
    {JobField::Mode, "Mode", "M", FieldKind::Text, 2, true},
    {JobField::Interval, "Interval", "Days", FieldKind::Integer, 5, true},
    {JobField::Source, "Source", "Source folder", FieldKind::Text, 30, true},
    {JobField::Target, "Target", "Target folder", FieldKind::Text, 30, true},
    {JobField::LastUpdate, "LastUpdate", "Last update", FieldKind::DateTime, 18, true},
    {JobField::Log, "Log", "Log", FieldKind::Memo, 0, false},
}};

inline const JobFieldDef& DefOf(JobField field) {
    return JobFields[static_cast<int>(field)];
}

// One value of a job field: empty (null), a whole number, a text or a date-time. Texts are
// UTF-8 and are kept whole: nothing is cut or replaced.
using FieldValue = std::variant<std::monostate, std::int32_t, std::string, double>;

// One job: its eight values in field order. A Log of empty text is stored as null, so the
// two read alike.
struct JobRecord {
    std::array<FieldValue, JobFieldCount> Values;
    const FieldValue& operator[](JobField field) const { return Values[static_cast<int>(field)]; }
    FieldValue& operator[](JobField field) { return Values[static_cast<int>(field)]; }
    bool operator==(const JobRecord&) const = default;
};

class JobCursor;

// A value as a field reads it as text: numbers in decimal, date-times in the given formats,
// empty as an empty text.
std::string FieldValueText(const FieldValue& value, const platform::DateTimeFormats& formats);
// The value that a field stores for a text, as CursorField::SetAsString writes it and the job
// file holds numbers and texts: a number in decimal, a date-time in the given formats (or
// ISO 8601), and for these an empty text is an empty field, as is an empty log. Throws
// JobStoreError with the job file's wording for a text that reads as neither.
FieldValue FieldValueFromText(JobField field, std::string_view text,
                              const platform::DateTimeFormats& formats);

// The records and what the cursors share. Owned by TDmConfig.
class JobTable {
public:
    JobTable() = default;
    JobTable(const JobTable&) = delete;
    JobTable& operator=(const JobTable&) = delete;

    std::recursive_mutex& Lock() const { return Mutex; }
    // All jobs in table order, as stored (edits not yet posted are not in it).
    std::vector<JobRecord> Jobs() const;
    int RecordCount() const;
    // Moves by one at every post and removal: what a save has not seen yet.
    std::uint64_t ChangeCount() const;

    // The date and time formats for date-times read or written as text: the user's regional
    // ones, read afresh each time, unless fixed here (tests fix them to be independent of
    // the machine's locale).
    platform::DateTimeFormats Formats() const;
    void UseFormats(std::optional<platform::DateTimeFormats> formats);

    // Changes made beside the cursors, when a save takes in what another process wrote to
    // the job file: every cursor keeps or moves its place as after a post or removal through
    // another cursor. A place is counted from 0 and must be in the table.
    void AppendRecord(JobRecord record);
    void ReplaceRecord(int place, JobRecord record);
    void RemoveRecord(int place);

private:
    friend class JobCursor;
    struct Row {
        std::uint64_t Serial; // identifies the record while others come and go
        JobRecord Record;
    };

    void Attach(JobCursor* cursor);
    void Detach(JobCursor* cursor);
    // A record was stored or removed: every cursor's views may show the table anew.
    void Changed();

    mutable std::recursive_mutex Mutex;
    std::vector<Row> Rows;
    std::uint64_t NextSerial = 1;
    std::uint64_t Changes = 0;
    std::vector<JobCursor*> Cursors;
    std::optional<platform::DateTimeFormats> FixedFormats;
};

// One field of a cursor's current job, read and written by name or through the JobField.
// A light handle: it reads the cursor's current job at each call.
class CursorField {
public:
    CursorField(JobCursor& cursor, JobField field) : Cursor(&cursor), Which(field) {}

    const JobFieldDef& Def() const { return DefOf(Which); }
    bool IsNull() const;
    // An empty field reads as an empty text, as 0, as the date-time 0.
    std::string AsString() const;
    std::int32_t AsInteger() const;
    double AsDateTime() const;

    // Writing is allowed only while the cursor is editing or appending. An empty text
    // empties a number or date-time field; a text that reads as neither is an error with the
    // job file's wording.
    void SetAsString(std::string_view text);
    void SetAsInteger(std::int32_t value);
    void SetAsDateTime(double value);
    // A value of the field's kind, as FieldValueFromText gives it, written as it is.
    void SetValue(FieldValue value);
    void Clear();

private:
    void Store(FieldValue value);

    JobCursor* Cursor;
    JobField Which;
};

class JobCursor {
public:
    enum class State { Browse, Edit, Append };

    JobCursor(JobTable& table, std::string name);
    ~JobCursor();
    JobCursor(const JobCursor&) = delete;
    JobCursor& operator=(const JobCursor&) = delete;

    const std::string& Name() const { return CursorName; }
    State GetState() const;

    // Begins a new job with every field empty; Post adds it at the end of the table.
    void Append();
    // Begins changing the current job (on an empty table: begins a new one).
    void Edit();
    // Stores the job being appended or changed; the cursor then stands on it. Runs
    // BeforePost first; an error there leaves the cursor editing or appending.
    void Post();
    // Drops the changes of an Edit or Append.
    void Cancel();
    // Removes the current job; the cursor then stands on the job that followed, or on the
    // new last job, or on none.
    void Delete();

    // Moves. A pending Edit or Append is posted first.
    void First();
    void Next();
    // True after a Next found no further job, and on an empty table.
    bool Eof() const;
    // Finds the first job in table order whose field equals the value exactly (texts
    // case-sensitive, no partial match) and moves there; otherwise false, and the cursor
    // stays where it was.
    bool Locate(std::string_view fieldName, const FieldValue& value);
    // The place of the current job counted from 0, or -1 when the table is empty; MoveTo
    // goes to a place (clamped to the table).
    int Position() const;
    void MoveTo(int position);
    int RecordCount() const;

    // Throws "Field '<name>' not found" for a name no field has.
    CursorField FieldByName(std::string_view name);
    CursorField Field(JobField field) { return CursorField(*this, field); }
    // The values the cursor's current job reads as (with its unposted changes).
    JobRecord Current() const;

    // Hold and release the views bound to this cursor. Calls nest; when the last hold is
    // released, ViewsChanged runs.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // Runs before every post through this cursor, given the cursor.
    std::function<void(JobCursor&)> BeforePost;
    // Called when the views bound to this cursor should show the table and the current job
    // anew: after a change through any cursor while the views are not held, and when the
    // last hold is released. It runs on the thread that made the change, with the job
    // store's lock held: a front end must only queue the refresh to its own thread, never
    // wait for that thread.
    void SetViewsChanged(std::function<void()> callback);

private:
    friend class CursorField;
    friend class JobTable;

    void CheckBrowseMode();
    void RemovedAt(int removed);
    void Appended();
    void TableChanged();
    const JobRecord* CurrentRecord() const;

    JobTable& Table;
    std::string CursorName;
    State CursorState = State::Browse;
    int Place = -1;
    bool AtEof = true;
    JobRecord Buffer;
    std::uint64_t EditSerial = 0;
    int Holds = 0;
    std::function<void()> ViewsChanged;
};

// Begins an edit or an append through a cursor and drops it when the scope ends before Post,
// so that an error never leaves the cursor editing.
class ChangeScope {
public:
    enum class Begin { Edit, Append };
    ChangeScope(JobCursor& cursor, Begin begin) : Cursor(cursor) {
        if (begin == Begin::Append)
            Cursor.Append();
        else
            Cursor.Edit();
    }
    ~ChangeScope() {
        if (Cursor.GetState() != JobCursor::State::Browse)
            Cursor.Cancel();
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    JobCursor& Cursor;
};

// Holds the views of a cursor for a scope, and releases them also when the scope ends by an
// error.
class ControlsHold {
public:
    explicit ControlsHold(JobCursor& cursor) : Cursor(cursor) { Cursor.DisableControls(); }
    ~ControlsHold() { Cursor.EnableControls(); }
    ControlsHold(const ControlsHold&) = delete;
    ControlsHold& operator=(const ControlsHold&) = delete;

private:
    JobCursor& Cursor;
};

} // namespace varnholt
