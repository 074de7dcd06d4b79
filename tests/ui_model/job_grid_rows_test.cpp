// SPDX-License-Identifier: GPL-3.0-or-later
// The job grid's columns, cells and failure marks, and the log box beneath it.

#include "ui_model/job_grid_rows.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// Every expected date text below is the date part, one space, then the time part, in this order.
const platform::DateTimeFormats Formats{"%Y-%m-%d", "%H:%M:%S"};

// Turns a local time into the double that LastUpdate and the outcomes hold. Seconds and fractions
// are zero, so each expected time text ends in :00. The result of EncodeDateTime is not checked.
double At(int year, int month, int day, int hour, int minute) {
    double when = 0;
    platform::EncodeDateTime({year, month, day, hour, minute, 0, 0}, when);
    return when;
}

// Status, mode, interval and both folders are the same in every job, so only the ID, LastUpdate
// and Log cells differ between rows. Passing {} leaves a field empty, and the grid shows that as
// an empty cell.
JobRecord MakeJob(std::int32_t id, FieldValue lastUpdate, FieldValue log) {
    JobRecord job;
    job[JobField::ID] = id;
    job[JobField::Status] = std::string(" ");
    job[JobField::Mode] = std::string("M");
    job[JobField::Interval] = std::int32_t{7};
    job[JobField::Source] = std::string("/home/ann/Photos/");
    job[JobField::Target] = std::string("/mnt/nas/Photos/");
    job[JobField::LastUpdate] = lastUpdate;
    job[JobField::Log] = log;
    return job;
}

// There are seven columns in display order. IsDate must be set on the LastUpdate column and on no
// other; the title is streamed with each check so a failure names the column.
TEST(JobGridRows, ColumnsAreTheShownFieldsWithTheirTitlesAndWidths) {
    std::vector<std::string> titles;
    std::vector<int> widths;
    for (const GridColumn& column : GridColumns()) {
        titles.emplace_back(column.Title);
        widths.push_back(column.WidthCharacters);
        EXPECT_EQ(column.IsDate, column.Field == JobField::LastUpdate) << column.Title;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"ID", "S", "M", "Days", "Source folder",
                                                "Target folder", "Last update"}));
    // Widths are counted in characters. The two folder columns are the widest and the date column
    // is next.
    EXPECT_EQ(widths, (std::vector<int>{3, 2, 2, 5, 30, 30, 18}));
}

TEST(JobGridRows, CellsShowTheValuesAndAFailedJobCarriesItsMark) {
    // Job 2 has a recorded failure, job 3 a recorded success, and job 4 no outcome at all.
    JobOutcomes outcomes;
    outcomes.Record(2, false, "cannot read /home/ann/Photos/a.jpg: Permission denied\r\n",
                    At(2026, 12, 13, 14, 2));
    outcomes.Record(3, true, "", At(2026, 12, 13, 14, 3));
    std::vector<JobRecord> jobs{MakeJob(2, At(2026, 12, 1, 9, 30), {}),
                                MakeJob(3, At(2026, 12, 1, 0, 0), {}), MakeJob(4, {}, {})};
    // Clearing job 4's ID checks that a row is still built for such a job, and that JobIDs leaves
    // it out.
    jobs[2][JobField::ID] = std::monostate{};
    const std::vector<GridRow> rows = GridRowsOf(jobs, Formats, outcomes);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Cells, (std::vector<std::string>{"2", " ", "M", "7", "/home/ann/Photos/",
                                                       "/mnt/nas/Photos/", "2026-12-01 09:30:00"}));
    EXPECT_TRUE(rows[0].Failed);
    // The tooltip spells out the full date and time of the failure in the given formats. The
    // recorded line's trailing CRLF is gone from it.
    EXPECT_EQ(rows[0].FailureToolTip, "Last run failed at 2026-12-13 14:02:00: cannot read "
                                      "/home/ann/Photos/a.jpg: Permission denied");
    // Midnight shows the date alone; a job that ran well has no mark.
    EXPECT_EQ(rows[1].Cells.back(), "2026-12-01");
    EXPECT_FALSE(rows[1].Failed);
    EXPECT_TRUE(rows[1].FailureToolTip.empty());
    // A job without an ID (a damaged file) has empty cells where it has no values.
    EXPECT_EQ(rows[2].ID, std::nullopt);
    EXPECT_EQ(rows[2].Cells.front(), "");
    EXPECT_EQ(rows[2].Cells.back(), "");
    // JobIDs keeps the jobs' order and skips any job whose ID is empty, so three jobs give two
    // IDs.
    EXPECT_EQ(JobIDs(jobs), (std::vector<std::int32_t>{2, 3}));
}

TEST(JobGridRows, LogBoxShowsTheReadableLogOrWhyAFailedRunHasNone) {
    JobOutcomes outcomes;
    // Job 5 fails with an empty line, so it has no reason text of its own. Job 6 has no outcome at
    // all.
    outcomes.Record(5, false, "", At(2026, 12, 13, 14, 2));
    // A job with no log and a failed run falls back to the default reason text. A log that exists
    // is shown as it is, line endings included, even after a failure.
    const struct {
        const char* Name;
        std::int32_t ID;
        FieldValue Log;
        const char* Shown;
    } cases[] = {
        {"no log, ran well", 6, {}, ""},
        {"no log, failed", 5, {}, "source or target folder not reachable"},
        {"a log, failed", 5, std::string("Backup done.\r\n"), "Backup done.\r\n"},
    };
    for (const auto& c : cases) {
        const JobRecord job = MakeJob(c.ID, {}, c.Log);
        EXPECT_EQ(LogBoxText(job, outcomes), c.Shown) << c.Name;
    }
}

// Job 2's kept outcome has a last success. Job 4 gets a copy of it without one, and job 3 has no
// outcome.
TEST(JobGridRows, AForcedJobWaitsAndShowsItsLastGoodRunAndTheLogBoxItsSummary) {
    LastOutcome kept;
    kept.Ended = At(2026, 12, 13, 18, 46);
    kept.Result = RunResult::Failed;
    kept.Reason = "target not reachable";
    kept.LastSuccess = At(2026, 12, 12, 18, 0);
    JobOutcomes outcomes;
    // Take installs a whole outcome for the ID: end time, result, reason and last success.
    outcomes.Take(2, kept);
    LastOutcome neverWell = kept;
    neverWell.LastSuccess.reset();
    outcomes.Take(4, neverWell);
    // The summary is the reason and a CRLF, then the end time, an em dash and the run's counters.
    // Every counter is zero because the kept outcome sets none of them.
    const std::string summary = "target not reachable\r\n2026-12-13 18:46:00 \u2014 0 files "
                                "checked, 0 copied (0 B), 0 deleted, failed: target "
                                "not reachable";
    const struct {
        const char* Name;
        std::int32_t ID;
        FieldValue Status;
        FieldValue LastUpdate;
        std::string Cell;
        std::string Log;
    } cases[] = {
        {"forced after runs", 2, {}, {}, "waiting to run, last 2026-12-12 18:00:00", summary},
        {"forced, now running", 2, std::string("R"), {}, "", summary},
        {"dated", 2, std::string(" "), At(2026, 12, 12, 18, 0), "2026-12-12 18:00:00", summary},
        {"never ran", 3, {}, {}, "", ""},
        {"never ran well", 4, {}, {}, "", summary},
    };
    // With no status and no LastUpdate, a last success shows as "waiting to run" with that time.
    // Status R empties the cell. A job with its own date shows that date. A job with no outcome,
    // or with no last success, shows an empty cell. Any job with a kept outcome gets the summary
    // in its log box.
    for (const auto& c : cases) {
        JobRecord job = MakeJob(c.ID, c.LastUpdate, {});
        // The status is set after MakeJob so that an empty status replaces the default space.
        job[JobField::Status] = c.Status;
        EXPECT_EQ(GridRowOf(job, Formats, outcomes).Cells.back(), c.Cell) << c.Name;
        EXPECT_EQ(LogBoxText(job, outcomes, Formats), c.Log) << c.Name;
    }
}

TEST(JobGridRows, JobFolderIsTheRowsFolderWhereThereIsOne) {
    std::vector<JobRecord> jobs{MakeJob(2, {}, {}), MakeJob(3, {}, {})};
    // An empty target string counts as no folder, not as an empty path.
    jobs[1][JobField::Target] = std::string();
    // The index is a row position. A negative index, one past the end, and a row with an empty
    // folder all give nullopt.
    EXPECT_EQ(JobFolderOf(jobs, 0, JobField::Source), "/home/ann/Photos/");
    EXPECT_EQ(JobFolderOf(jobs, 0, JobField::Target), "/mnt/nas/Photos/");
    EXPECT_EQ(JobFolderOf(jobs, 1, JobField::Target), std::nullopt);
    EXPECT_EQ(JobFolderOf(jobs, -1, JobField::Source), std::nullopt);
    EXPECT_EQ(JobFolderOf(jobs, 2, JobField::Source), std::nullopt);
}

TEST(JobGridRows, WidestDateHasTheWidestDayMonthAndHour) {
    EXPECT_EQ(WidestDateText(Formats), "2088-12-28 23:58:58");
}

TEST(JobGridRows, AHeldJobCarriesItsOwnMarkOverAFailureAndTheHoldsTextInItsTooltip) {
    // Job 3 fails; jobs 2 and 3 are held; job 4 is neither. Job 9's hold matches no row, so it has
    // no effect.
    JobOutcomes outcomes;
    outcomes.Record(3, false, "source folder not reachable: /home/ann/\r\n",
                    At(2026, 12, 13, 14, 2));
    const std::string hold = "would delete 60 of 100 files\n  a.jpg";
    const JobHolds holds{{2, hold}, {3, hold}, {9, hold}};
    const std::vector<GridRow> rows = GridRowsOf(
        {MakeJob(2, {}, {}), MakeJob(3, {}, {}), MakeJob(4, {}, {})}, Formats, outcomes, holds);
    ASSERT_EQ(rows.size(), 3u);
    const struct {
        RowMark Mark;
        std::string ToolTip;
    } expected[] = {
        {RowMark::Held, HoldToolTip(hold)},
        {RowMark::Held, HoldToolTip(hold) + "\n\n" + rows[1].FailureToolTip},
        {RowMark::None, ""},
    };
    // A held row shows the Held mark even when it also failed. Its tooltip is the hold text first,
    // then a blank line, then the failure tooltip. Failed stays set underneath.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(RowMarkOf(rows[i]), expected[i].Mark) << i;
        EXPECT_EQ(RowToolTip(rows[i]), expected[i].ToolTip) << i;
    }
    // HoldToolTip puts a heading line before the hold text and a hint line after it. The hold's
    // own newline and indentation are kept.
    EXPECT_EQ(HoldToolTip(hold), "Held, nothing was changed:\nwould delete 60 of 100 files\n  "
                                 "a.jpg\n\"Run anyway\" in the job's menu lets the run go.");
    EXPECT_TRUE(rows[1].Failed);
    EXPECT_EQ(JobIDOf({MakeJob(2, {}, {})}, 0), 2);
    // JobIDOf gives nullopt for an index past the end instead of reading out of range.
    EXPECT_EQ(JobIDOf({MakeJob(2, {}, {})}, 1), std::nullopt);
}

TEST(JobGridRows, ACellsTooltipHoldsItsCutTextOverTheRowsOwn) {
    GridRow row;
    row.Cells = {"1", "/mnt/nas/photos/"};
    // This copy is taken before the failure fields are set, so plain never carries a failure.
    const GridRow plain = row;
    row.Failed = true;
    row.FailureToolTip = "Last run failed at 13.12.2026 14:02:00: no target";
    const struct {
        const GridRow& Row;
        bool Cut;
        std::string ToolTip;
    } cases[] = {
        {plain, false, ""},
        {plain, true, "/mnt/nas/photos/"},
        {row, false, row.FailureToolTip},
        {row, true, "/mnt/nas/photos/\n" + row.FailureToolTip},
    };
    // Cut means the view shortened the cell, so the full cell text leads the tooltip. A failure
    // tooltip follows on the next line. With neither there is no tooltip.
    for (const auto& c : cases)
        EXPECT_EQ(CellToolTip(c.Row, 1, c.Cut), c.ToolTip) << c.ToolTip;
}

TEST(JobGridRows, AJobsTooltipNamesItsFirstPatternsAndTheirCount) {
    // Job 2 leaves out one pattern, job 3 five, and job 4 has no rules. The singular "pattern" is
    // used for a count of one.
    const JobRules rules{{2, {"*.tmp"}},
                         {3, {"*.tmp", "node_modules/", "/Downloads/", "Thumbs.db", "!keep.tmp"}}};
    const std::vector<GridRow> rows = GridRowsOf(
        {MakeJob(2, {}, {}), MakeJob(3, {}, {}), MakeJob(4, {}, {})}, Formats, {}, {}, rules);
    ASSERT_EQ(rows.size(), 3u);
    // Only the first three patterns are listed, then an ellipsis, while the count gives the total.
    const std::string five = "Leaves out 5 patterns: *.tmp, node_modules/, /Downloads/, \u2026";
    const struct {
        std::size_t Row;
        bool Cut;
        std::string ToolTip;
    } cases[] = {
        {0, false, "Leaves out 1 pattern: *.tmp"},
        {1, false, five},
        {1, true, "/home/ann/Photos/\n" + five},
        {2, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellToolTip(rows[c.Row], 4, c.Cut), c.ToolTip) << c.Row;
    // Under a failure's text, which says more of the row.
    GridRow failed = rows[0];
    failed.Failed = true;
    failed.FailureToolTip = "Last run failed";
    // The failure text comes first and the pattern text after it, one newline apart.
    EXPECT_EQ(CellToolTip(failed, 4, false), "Last run failed\nLeaves out 1 pattern: *.tmp");
}

} // namespace
} // namespace varnholt::ui_model
