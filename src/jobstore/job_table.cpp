// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job_table.h"

#include "jobstore/date_time_text.h"

#include <algorithm>

namespace varnholt {
namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The log has no empty text of its own: it reads the same as no log.
FieldValue StoredForm(JobField field, FieldValue value) {
    // Only a Memo-kind field is folded to null; an empty text in a Text field such as Source stays
    // an empty string, so IsNull still tells it apart from null.
    if (DefOf(field).Kind == FieldKind::Memo) {
        if (const auto* text = std::get_if<std::string>(&value); text != nullptr && text->empty())
            return std::monostate{};
    }
    return value;
}

} // namespace

// A null value, and any other alternative, falls through to the empty text; the formats are used
// only for the double alternative.
std::string FieldValueText(const FieldValue& value, const platform::DateTimeFormats& formats) {
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return std::to_string(*number);
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* date = std::get_if<double>(&value))
        return FormatDateTime(*date, formats);
    return std::string();
}

FieldValue FieldValueFromText(JobField field, std::string_view text,
                              const platform::DateTimeFormats& formats) {
    const JobFieldDef& def = DefOf(field);
    // Integer and DateTime texts are parsed, and an empty text gives null. Text and Memo fall
    // through to StoredForm, so an empty log becomes null. For example, Interval with "7" gives 7,
    // and with "x" it throws "'x' is not a valid integer value for field 'Days'", quoting the
    // DisplayTitle.
    switch (def.Kind) {
    case FieldKind::Integer: {
        if (text.empty())
            return std::monostate{};
        std::int32_t number = 0;
        if (!ParseInteger(text, number))
            throw JobStoreError(Quoted(text) + " is not a valid integer value for field " +
                                Quoted(def.DisplayTitle));
        return number;
    }
    case FieldKind::DateTime: {
        if (text.empty())
            return std::monostate{};
        double date = 0;
        if (!ParseDateTime(text, formats, date))
            throw JobStoreError(Quoted(text) + " is not a valid date and time");
        return date;
    }
    case FieldKind::Text:
    case FieldKind::Memo:
        break;
    }
    return StoredForm(field, std::string(text));
}

// ---- JobTable ----

std::vector<JobRecord> JobTable::Jobs() const {
    Guard lock(Mutex);
    // The records are copied under the lock, so later posts do not touch the result. Buffers of
    // cursors still editing live in those cursors and are not included.
    std::vector<JobRecord> jobs;
    jobs.reserve(Rows.size());
    for (const Row& row : Rows)
        jobs.push_back(row.Record);
    return jobs;
}

int JobTable::RecordCount() const {
    Guard lock(Mutex);
    return static_cast<int>(Rows.size());
}

std::uint64_t JobTable::ChangeCount() const {
    Guard lock(Mutex);
    return Changes;
}

platform::DateTimeFormats JobTable::Formats() const {
    Guard lock(Mutex);
    return FixedFormats ? *FixedFormats : platform::RegionalDateTimeFormats();
}

void JobTable::UseFormats(std::optional<platform::DateTimeFormats> formats) {
    Guard lock(Mutex);
    FixedFormats = std::move(formats);
}

void JobTable::AppendRecord(JobRecord record) {
    Guard lock(Mutex);
    // The new row takes a fresh serial. A cursor with Place -1 (it stood on an empty table) moves
    // to the first job through Appended.
    Rows.push_back({NextSerial++, std::move(record)});
    for (JobCursor* cursor : Cursors)
        cursor->Appended();
    Changed();
}

void JobTable::ReplaceRecord(int place, JobRecord record) {
    Guard lock(Mutex);
    // at() throws std::out_of_range for a place outside the table. The row keeps its serial, so a
    // cursor editing it still finds it when it posts.
    Rows.at(static_cast<std::size_t>(place)).Record = std::move(record);
    Changed();
}

void JobTable::RemoveRecord(int place) {
    Guard lock(Mutex);
    // The cursors are told only after the erase, so RemovedAt clamps against the new size.
    Rows.erase(Rows.begin() + place);
    // Every cursor keeps its place number; see RemovedAt.
    for (JobCursor* cursor : Cursors)
        cursor->RemovedAt(place);
    Changed();
}

void JobTable::Attach(JobCursor* cursor) {
    Guard lock(Mutex);
    Cursors.push_back(cursor);
}

void JobTable::Detach(JobCursor* cursor) {
    Guard lock(Mutex);
    Cursors.erase(std::remove(Cursors.begin(), Cursors.end(), cursor), Cursors.end());
}

// Every caller already holds the lock. Every attached cursor is notified, including the one that
// made the change.
void JobTable::Changed() {
    ++Changes;
    for (JobCursor* cursor : Cursors)
        cursor->TableChanged();
}

// ---- CursorField ----

bool CursorField::IsNull() const {
    // With no current record (browse on an empty table or past the rows) the field reads as null.
    // While editing or appending, it reads the buffer.
    Guard lock(Cursor->Table.Lock());
    const JobRecord* record = Cursor->CurrentRecord();
    return record == nullptr || std::holds_alternative<std::monostate>((*record)[Which]);
}

std::string CursorField::AsString() const {
    Guard lock(Cursor->Table.Lock());
    const JobRecord* record = Cursor->CurrentRecord();
    if (record == nullptr)
        return std::string();
    const FieldValue& value = (*record)[Which];
    // Only a date-time needs the formats, so the regional ones are not read for numbers and texts.
    if (std::holds_alternative<double>(value))
        return FieldValueText(value, Cursor->Table.Formats());
    return FieldValueText(value, platform::DateTimeFormats{});
}

std::int32_t CursorField::AsInteger() const {
    Guard lock(Cursor->Table.Lock());
    const JobRecord* record = Cursor->CurrentRecord();
    if (record == nullptr)
        return 0;
    const FieldValue& value = (*record)[Which];
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto* date = std::get_if<double>(&value))
        return static_cast<std::int32_t>(*date);
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::int32_t number = 0;
        if (!ParseInteger(*text, number))
            throw JobStoreError(Quoted(*text) + " is not a valid integer value");
        return number;
    }
    return 0;
}

double CursorField::AsDateTime() const {
    Guard lock(Cursor->Table.Lock());
    const JobRecord* record = Cursor->CurrentRecord();
    if (record == nullptr)
        return 0;
    const FieldValue& value = (*record)[Which];
    if (const auto* date = std::get_if<double>(&value))
        return *date;
    // A whole number reads as that many days, converted to double.
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto* text = std::get_if<std::string>(&value)) {
        double date = 0;
        if (!ParseDateTime(*text, Cursor->Table.Formats(), date))
            throw JobStoreError(Quoted(*text) + " is not a valid date and time");
        return date;
    }
    return 0;
}

void CursorField::Store(FieldValue value) {
    // Store takes no lock of its own, and every caller in this file takes it first. A Memo value
    // passes through StoredForm, so an empty log written through SetValue is still stored as null.
    if (Cursor->CursorState == JobCursor::State::Browse)
        throw JobStoreError("Dataset not in edit or insert mode");
    Cursor->Buffer[Which] = StoredForm(Which, std::move(value));
}

void CursorField::SetAsString(std::string_view text) {
    Guard lock(Cursor->Table.Lock());
    // The formats are the user's regional ones, read afresh: only a date-time needs them.
    Store(FieldValueFromText(Which, text,
                             Def().Kind == FieldKind::DateTime ? Cursor->Table.Formats()
                                                               : platform::DateTimeFormats{}));
}

void CursorField::SetAsInteger(std::int32_t value) {
    Guard lock(Cursor->Table.Lock());
    // Each field kind takes the number in its own form. For example, 42 is stored as 42 in
    // Integer, as 42.0 in DateTime and as "42" in Text or Memo.
    switch (Def().Kind) {
    case FieldKind::Integer:
        Store(value);
        return;
    case FieldKind::DateTime:
        Store(static_cast<double>(value));
        return;
    case FieldKind::Text:
    case FieldKind::Memo:
        Store(std::to_string(value));
        return;
    }
}

void CursorField::SetAsDateTime(double value) {
    Guard lock(Cursor->Table.Lock());
    switch (Def().Kind) {
    case FieldKind::DateTime:
        Store(value);
        return;
    case FieldKind::Integer:
        // The cast truncates the time of day, so 45000.75 is stored as 45000.
        Store(static_cast<std::int32_t>(value));
        return;
    case FieldKind::Text:
    case FieldKind::Memo:
        // The text is formatted with the formats current at this call; a later change of regional
        // settings does not rewrite it.
        Store(FormatDateTime(value, Cursor->Table.Formats()));
        return;
    }
}

void CursorField::SetValue(FieldValue value) {
    Guard lock(Cursor->Table.Lock());
    Store(std::move(value));
}

void CursorField::Clear() {
    Guard lock(Cursor->Table.Lock());
    Store(std::monostate{});
}

// ---- JobCursor ----

JobCursor::JobCursor(JobTable& table, std::string name)
    : Table(table), CursorName(std::move(name)) {
    // Attaching and reading Rows under one lock means no change can fall between them unseen by
    // this cursor.
    Guard lock(Table.Mutex);
    Table.Attach(this);
    Place = Table.Rows.empty() ? -1 : 0;
    AtEof = Table.Rows.empty();
}

JobCursor::~JobCursor() {
    // After detaching, the table no longer calls into this cursor once it is gone.
    Table.Detach(this);
}

JobCursor::State JobCursor::GetState() const {
    Guard lock(Table.Mutex);
    return CursorState;
}

const JobRecord* JobCursor::CurrentRecord() const {
    // While editing or appending, the buffer stands for the current job. In browse, a Place
    // outside the rows, such as -1, gives null. Callers must hold the lock.
    if (CursorState != State::Browse)
        return &Buffer;
    if (Place < 0 || Place >= static_cast<int>(Table.Rows.size()))
        return nullptr;
    return &Table.Rows[static_cast<std::size_t>(Place)].Record;
}

JobRecord JobCursor::Current() const {
    Guard lock(Table.Mutex);
    const JobRecord* record = CurrentRecord();
    return record != nullptr ? *record : JobRecord{};
}

// Posting here can throw, from BeforePost or "Record not found", so any move that calls this can
// fail and leave the cursor editing.
void JobCursor::CheckBrowseMode() {
    if (CursorState != State::Browse)
        Post();
}

void JobCursor::Append() {
    Guard lock(Table.Mutex);
    CheckBrowseMode();
    Buffer = JobRecord{};
    // Rows take serials from NextSerial, which starts at 1, so serial 0 never names a row.
    EditSerial = 0;
    CursorState = State::Append;
}

void JobCursor::Edit() {
    Guard lock(Table.Mutex);
    // A second Edit keeps the buffer as it is.
    if (CursorState != State::Browse)
        return;
    if (Table.Rows.empty()) {
        Append();
        return;
    }
    const auto& row = Table.Rows[static_cast<std::size_t>(Place)];
    Buffer = row.Record;
    EditSerial = row.Serial;
    CursorState = State::Edit;
}

void JobCursor::Post() {
    Guard lock(Table.Mutex);
    if (CursorState == State::Browse)
        return;
    // BeforePost runs before anything is stored. If it throws, the state and the buffer are left
    // as they were.
    if (BeforePost)
        BeforePost(*this);
    auto& rows = Table.Rows;
    if (CursorState == State::Append) {
        rows.push_back({Table.NextSerial++, std::move(Buffer)});
        Place = static_cast<int>(rows.size()) - 1;
        AtEof = false;
        CursorState = State::Browse;
        // This cursor is skipped because its own Place was just set. For other cursors, Appended
        // moves only one with no job.
        for (JobCursor* other : Table.Cursors)
            if (other != this)
                other->Appended();
    } else {
        // The row is found by its serial, not by Place, because other cursors may have added or
        // removed rows since Edit. If the row was removed, the throw comes before the state is
        // reset, so the cursor stays in Edit with its buffer intact.
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const JobTable::Row& r) { return r.Serial == EditSerial; });
        if (row == rows.end())
            throw JobStoreError("Record not found");
        row->Record = std::move(Buffer);
        Place = static_cast<int>(row - rows.begin());
        CursorState = State::Browse;
    }
    Buffer = JobRecord{};
    // Changed notifies this cursor as well as the others.
    Table.Changed();
}

void JobCursor::Cancel() {
    Guard lock(Table.Mutex);
    // Place is not touched, so after an Append the cursor is back on the job it stood on.
    CursorState = State::Browse;
    Buffer = JobRecord{};
}

void JobCursor::Delete() {
    Guard lock(Table.Mutex);
    // An appended job is not in the table yet, so dropping the buffer removes it.
    if (CursorState == State::Append) {
        Cancel();
        return;
    }
    if (Table.Rows.empty())
        throw JobStoreError("Cannot perform this operation on an empty dataset");
    // A pending Edit is discarded, not posted, before its row is removed.
    CursorState = State::Browse;
    Buffer = JobRecord{};
    Table.RemoveRecord(Place);
}

void JobCursor::RemovedAt(int removed) {
    // Rows is already shorter by one here.
    int count = static_cast<int>(Table.Rows.size());
    if (count == 0) {
        Place = -1;
        AtEof = true;
        return;
    }
    // A job removed after this one changes nothing. One removed before it or at it leaves
    // the place number as it was, which now names the job that followed.
    (void)removed;
    // For example, with 3 rows and this cursor at 2, removing row 2 leaves a count of 2 and moves
    // Place to 1. AtEof is left as it was while jobs remain.
    if (Place >= count)
        Place = count - 1;
}

void JobCursor::Appended() {
    // Only Place changes here; AtEof keeps its value.
    if (Place < 0)
        Place = 0;
}

void JobCursor::TableChanged() {
    // While the views are held, notices are skipped; EnableControls makes up for them when the
    // last hold ends.
    if (Holds == 0 && ViewsChanged)
        ViewsChanged();
}

void JobCursor::First() {
    Guard lock(Table.Mutex);
    CheckBrowseMode();
    Place = Table.Rows.empty() ? -1 : 0;
    AtEof = Table.Rows.empty();
}

void JobCursor::Next() {
    Guard lock(Table.Mutex);
    CheckBrowseMode();
    if (AtEof)
        return;
    // At the last job only AtEof is set, so Place stays on it. For example, with 3 rows at place
    // 2, Next leaves Place 2 and Eof true.
    if (Place + 1 < static_cast<int>(Table.Rows.size()))
        ++Place;
    else
        AtEof = true;
}

bool JobCursor::Eof() const {
    Guard lock(Table.Mutex);
    // An empty table is at its end whatever the flag says.
    return AtEof || Table.Rows.empty();
}

bool JobCursor::Locate(std::string_view fieldName, const FieldValue& value) {
    Guard lock(Table.Mutex);
    // The name is looked up first, so an unknown name throws before a pending edit is posted.
    JobField field = FieldByName(fieldName).Def().Field;
    CheckBrowseMode();
    std::optional<platform::DateTimeFormats> formats; // read only when a date-time is compared
    for (std::size_t i = 0; i < Table.Rows.size(); ++i) {
        const FieldValue& stored = Table.Rows[i].Record[field];
        bool equal;
        // Values of the same alternative compare with the variant's ==, so two nulls match. A null
        // never matches a value.
        if (stored.index() == value.index()) {
            equal = stored == value;
        } else if (std::holds_alternative<std::monostate>(stored) ||
                   std::holds_alternative<std::monostate>(value)) {
            equal = false;
        } else {
            // Values of different kinds (the number 5 and the text "5") meet as text.
            if (!formats)
                formats = Table.Formats();
            equal = FieldValueText(stored, *formats) == FieldValueText(value, *formats);
        }
        if (equal) {
            Place = static_cast<int>(i);
            AtEof = false;
            return true;
        }
    }
    // Any pending edit has already been posted by now. Place and AtEof stay as they were.
    return false;
}

int JobCursor::Position() const {
    Guard lock(Table.Mutex);
    return Place;
}

void JobCursor::MoveTo(int position) {
    Guard lock(Table.Mutex);
    CheckBrowseMode();
    int count = static_cast<int>(Table.Rows.size());
    // For example, with 3 rows, 7 clamps to 2 and -4 clamps to 0. AtEof is cleared whenever the
    // table has rows.
    Place = count == 0 ? -1 : std::clamp(position, 0, count - 1);
    AtEof = count == 0;
}

int JobCursor::RecordCount() const {
    // Only stored rows are counted, so a pending Append is not.
    return Table.RecordCount();
}

CursorField JobCursor::FieldByName(std::string_view name) {
    // The lookup matches Name exactly and case-sensitively, not DisplayTitle. "Interval" is found;
    // "Days" throws.
    for (const JobFieldDef& def : JobFields)
        if (def.Name == name)
            return CursorField(*this, def.Field);
    throw JobStoreError(CursorName + ": Field '" + std::string(name) + "' not found");
}

void JobCursor::DisableControls() {
    Guard lock(Table.Mutex);
    ++Holds;
}

void JobCursor::EnableControls() {
    Guard lock(Table.Mutex);
    // A release with no hold is ignored, so the count never goes below 0. Reaching 0 calls
    // ViewsChanged even if nothing changed during the hold.
    if (Holds == 0)
        return;
    if (--Holds == 0 && ViewsChanged)
        ViewsChanged();
}

bool JobCursor::ControlsDisabled() const {
    Guard lock(Table.Mutex);
    return Holds > 0;
}

void JobCursor::SetViewsChanged(std::function<void()> callback) {
    Guard lock(Table.Mutex);
    // Assigning under the lock means TableChanged never runs during the assignment.
    ViewsChanged = std::move(callback);
}

} // namespace varnholt
