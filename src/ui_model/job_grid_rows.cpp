// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/job_grid_rows.h"

#include "jobstore/job.h"
#include "ui_model/readable_log.h"
#include "ui_model/window_texts.h"

#include <variant>

namespace varnholt::ui_model {
namespace {

// Only fields marked Shown become columns, in the order of JobFields. IsDate is set for DateTime
// fields, so their width can be widened to WidestDateText.
std::vector<GridColumn> ShownColumns() {
    std::vector<GridColumn> columns;
    for (const JobFieldDef& def : JobFields)
        if (def.Shown)
            columns.push_back(
                {def.Field, def.DisplayTitle, def.DisplayWidth, def.Kind == FieldKind::DateTime});
    return columns;
}

std::optional<std::int32_t> IDOf(const JobRecord& job) {
    // Only an int32 in the ID field counts as an ID. Any other alternative, such as an empty
    // value, gives nullopt.
    if (const auto* id = std::get_if<std::int32_t>(&job[JobField::ID]))
        return *id;
    return std::nullopt;
}

const JobOutcome* FailureOf(const JobRecord& job, const JobOutcomes& outcomes) {
    std::optional<std::int32_t> id = IDOf(job);
    const JobOutcome* outcome = id ? outcomes.Of(*id) : nullptr;
    // Null when the job has no ID, has no outcome, or its last outcome did not fail.
    return outcome != nullptr && outcome->Failed ? outcome : nullptr;
}

const std::optional<LastOutcome>* KeptOf(const JobRecord& job, const JobOutcomes& outcomes) {
    std::optional<std::int32_t> id = IDOf(job);
    const JobOutcome* outcome = id ? outcomes.Of(*id) : nullptr;
    // Points at the outcome's Kept, and is null unless that optional holds a value. Callers
    // dereference twice to reach the LastOutcome.
    return outcome != nullptr && outcome->Kept ? &outcome->Kept : nullptr;
}

// A job whose date was cleared by a force after a run that went through: its cell says it
// waits, and when that run ended. A job that never ran well keeps its empty cell, and a running
// one (Status "R") waits no more.
std::string LastUpdateText(const JobRecord& job, const platform::DateTimeFormats& formats,
                           const JobOutcomes& outcomes) {
    const FieldValue& date = job[JobField::LastUpdate];
    const auto* status = std::get_if<std::string>(&job[JobField::Status]);
    const std::optional<LastOutcome>* kept = KeptOf(job, outcomes);
    // The date is shown as it is when it is set, when nothing was kept, when the kept run never
    // succeeded, or when the job is running. Only a cleared date with a past success shows the
    // waiting text.
    if (!std::holds_alternative<std::monostate>(date) || kept == nullptr || !(*kept)->LastSuccess ||
        (status != nullptr && *status == StatusRunning))
        return FieldValueText(date, formats);
    return WaitingToRunText(*(*kept)->LastSuccess, formats);
}

} // namespace

const std::vector<GridColumn>& GridColumns() {
    // Computed once on the first call. JobFields is read only then.
    static const std::vector<GridColumn> columns = ShownColumns();
    return columns;
}

GridRow GridRowOf(const JobRecord& job, const platform::DateTimeFormats& formats,
                  const JobOutcomes& outcomes, const JobHolds& holds, const JobRules& rules) {
    GridRow row;
    row.ID = IDOf(job);
    for (const GridColumn& column : GridColumns())
        row.Cells.push_back(column.Field == JobField::LastUpdate
                                ? LastUpdateText(job, formats, outcomes)
                                : FieldValueText(job[column.Field], formats));
    if (const JobOutcome* failure = FailureOf(job, outcomes)) {
        row.Failed = true;
        row.FailureToolTip = FailureToolTip(*failure, formats);
    }
    // A job without an ID compares against end(), so it never matches a hold. The same applies to
    // rules below.
    if (auto hold = row.ID ? holds.find(*row.ID) : holds.end(); hold != holds.end()) {
        row.Held = true;
        row.HoldToolTip = HoldToolTip(hold->second);
    }
    if (auto own = row.ID ? rules.find(*row.ID) : rules.end(); own != rules.end())
        row.RulesToolTip = RulesToolTip(own->second);
    return row;
}

std::vector<GridRow> GridRowsOf(const std::vector<JobRecord>& jobs,
                                const platform::DateTimeFormats& formats,
                                const JobOutcomes& outcomes, const JobHolds& holds,
                                const JobRules& rules) {
    std::vector<GridRow> rows;
    rows.reserve(jobs.size());
    for (const JobRecord& job : jobs)
        rows.push_back(GridRowOf(job, formats, outcomes, holds, rules));
    return rows;
}

RowMark RowMarkOf(const GridRow& row) {
    // A hold outranks a failure: a row that is both shows Held.
    return row.Held ? RowMark::Held : row.Failed ? RowMark::Failed : RowMark::None;
}

std::string RowToolTip(const GridRow& row) {
    // Held and failed gives the hold's text, a blank line, then the failure's text. Only one of
    // them gives that one. Neither gives the failure tip, which is then empty.
    std::string tip = row.Held && row.Failed ? row.HoldToolTip + "\n\n" + row.FailureToolTip
                      : row.Held             ? row.HoldToolTip
                                             : row.FailureToolTip;
    if (!row.RulesToolTip.empty())
        tip += (tip.empty() ? "" : "\n") + row.RulesToolTip;
    return tip;
}

std::string RulesToolTip(const std::vector<std::string>& patterns) {
    // A few are enough to recognise the list by; the dialog shows them all.
    constexpr std::size_t Shown = 3;
    // No patterns gives "", so a job without its own patterns adds nothing to its row's tooltip.
    if (patterns.empty())
        return {};
    std::string tip = "Leaves out " + std::to_string(patterns.size()) +
                      (patterns.size() == 1 ? " pattern: " : " patterns: ");
    for (std::size_t i = 0; i < patterns.size() && i < Shown; ++i)
        tip += (i == 0 ? "" : ", ") + patterns[i];
    // Five patterns a to e give "Leaves out 5 patterns: a, b, c, …". Exactly three give no
    // ellipsis.
    return tip + (patterns.size() > Shown ? ", \u2026" : "");
}

std::string CellToolTip(const GridRow& row, std::size_t column, bool cut) {
    // The cell's own text is included only when it is cut and the column exists. An out-of-range
    // column falls back to the row's tooltip alone.
    std::string tip = cut && column < row.Cells.size() ? row.Cells[column] : std::string();
    if (std::string own = RowToolTip(row); !own.empty())
        tip += (tip.empty() ? "" : "\n") + own;
    return tip;
}

std::optional<std::int32_t> JobIDOf(const std::vector<JobRecord>& jobs, int row) {
    // A negative row or one past the end gives nullopt rather than indexing out of range.
    if (row < 0 || row >= static_cast<int>(jobs.size()))
        return std::nullopt;
    return IDOf(jobs[static_cast<std::size_t>(row)]);
}

std::vector<std::int32_t> JobIDs(const std::vector<JobRecord>& jobs) {
    std::vector<std::int32_t> ids;
    // Jobs without an ID are skipped, so the result can be shorter than jobs and does not line up
    // with row numbers.
    for (const JobRecord& job : jobs)
        if (std::optional<std::int32_t> id = IDOf(job))
            ids.push_back(*id);
    return ids;
}

std::string WidestDateText(const platform::DateTimeFormats& formats) {
    const platform::CalendarTime widest{2088, 12, 28, 23, 58, 58, 0};
    double date = 0;
    // The fixed moment is turned into the same double form a LastUpdate field holds, so it is
    // formatted exactly as a date cell would be.
    platform::EncodeDateTime(widest, date);
    return FieldValueText(FieldValue(date), formats);
}

std::optional<std::string> JobFolderOf(const std::vector<JobRecord>& jobs, int row,
                                       JobField field) {
    if (row < 0 || row >= static_cast<int>(jobs.size()))
        return std::nullopt;
    const auto* folder = std::get_if<std::string>(&jobs[static_cast<std::size_t>(row)][field]);
    // A field that is not a string, or is an empty string, gives nullopt, so the menu entry has no
    // folder to open.
    if (folder == nullptr || folder->empty())
        return std::nullopt;
    return *folder;
}

std::string LogBoxText(const JobRecord& job, const JobOutcomes& outcomes,
                       const platform::DateTimeFormats& formats) {
    std::string log;
    if (const auto* text = std::get_if<std::string>(&job[JobField::Log]))
        log = ReadableLog(*text);
    // The failure's reason stands in only when the readable log is empty. A non-empty log is never
    // replaced.
    if (const JobOutcome* failure = FailureOf(job, outcomes); log.empty() && failure != nullptr)
        log = failure->Reason;
    // The run's summary closes the box, below the reasons a failed run gives first.
    if (const std::optional<LastOutcome>* kept = KeptOf(job, outcomes)) {
        // The summary goes on a new line: "\r\n" is added only when the text before does not
        // already end in "\n".
        if (!log.empty() && !log.ends_with("\n"))
            log += "\r\n";
        log += RunSummaryText(**kept, formats);
    }
    return log;
}

} // namespace varnholt::ui_model
