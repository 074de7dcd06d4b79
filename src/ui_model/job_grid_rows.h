// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The job grid as the window shows it, decided without a toolkit: its columns (every shown
// field of the job table in field order, with its title and width), the text of each cell, a
// failed job's mark and tooltip, and the text of the log box beneath.

#include "jobstore/job_table.h"
#include "ui_model/job_outcomes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

struct GridColumn {
    JobField Field;
    std::string_view Title;
    int WidthCharacters;
    // A date column is at least as wide as the widest date written in the job file's formats.
    bool IsDate;
};

const std::vector<GridColumn>& GridColumns();

struct GridRow {
    std::optional<std::int32_t> ID;
    std::vector<std::string> Cells; // one a column
    // The job's last run in this program's life failed: its row is marked, and says when and
    // why in its tooltip.
    bool Failed = false;
    std::string FailureToolTip;
    // The job is held: its row has a mark of its own, over a failure's, and its tooltip shows
    // the hold's text.
    bool Held = false;
    std::string HoldToolTip;
    // The job's own patterns, named in its tooltip; empty when it has none.
    std::string RulesToolTip;
};

// The hold's text of each held job, by ID.
using JobHolds = std::map<std::int32_t, std::string>;
// The patterns of each job that has any, by ID, as its pattern file lists them.
using JobRules = std::map<std::int32_t, std::vector<std::string>>;

GridRow GridRowOf(const JobRecord& job, const platform::DateTimeFormats& formats,
                  const JobOutcomes& outcomes, const JobHolds& holds = {},
                  const JobRules& rules = {});
std::vector<GridRow> GridRowsOf(const std::vector<JobRecord>& jobs,
                                const platform::DateTimeFormats& formats,
                                const JobOutcomes& outcomes, const JobHolds& holds = {},
                                const JobRules& rules = {});

// "Leaves out 7 patterns: *.tmp, node_modules/, /Downloads/, ..." (the first few of them).
std::string RulesToolTip(const std::vector<std::string>& patterns);

// Which mark a row shows, and its tooltip: the hold's first, then the failure's, then the
// job's patterns.
enum class RowMark { None, Failed, Held };
RowMark RowMarkOf(const GridRow& row);
std::string RowToolTip(const GridRow& row);
// A cell's tooltip: its text whole where the cell cuts it, above the row's tooltip.
std::string CellToolTip(const GridRow& row, std::size_t column, bool cut);

// The ID of the job in that row, nothing where the row is missing or the job has none.
std::optional<std::int32_t> JobIDOf(const std::vector<JobRecord>& jobs, int row);

// The IDs of the jobs, for JobOutcomes::KeepOnly.
std::vector<std::int32_t> JobIDs(const std::vector<JobRecord>& jobs);

// The widest text a date cell can hold in these formats: the widest day, month and hour.
std::string WidestDateText(const platform::DateTimeFormats& formats);

// The folder of the given field (Source or Target) of the job in that row, for the job menu's
// "Open ... folder"; nothing where the row or the folder is missing.
std::optional<std::string> JobFolderOf(const std::vector<JobRecord>& jobs, int row, JobField field);

// The log box under the grid: the job's log made readable; a failed run whose log is empty
// says why all the same; then the summary of the job's last run, where one was kept.
std::string LogBoxText(const JobRecord& job, const JobOutcomes& outcomes,
                       const platform::DateTimeFormats& formats = {"%Y-%m-%d", "%H:%M:%S"});

} // namespace varnholt::ui_model
