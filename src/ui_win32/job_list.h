// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The job grid as a list-view in report mode: the model's columns, one row a job, a failed
// job's mark in its first cell, the current job selected. A cell too narrow for its text shows
// it with the middle left out, as paths read best; each cell's tooltip shows its text whole
// where it is cut, and the row's failure or hold.

#include "platform/local_time.h"
#include "ui_model/job_grid_rows.h"
#include "ui_win32/controls.h"
#include "ui_win32/win32.h"

#include <memory>
#include <string>
#include <vector>

namespace varnholt::ui_win32 {

class JobList {
public:
    JobList(HWND parent, int id);
    ~JobList();
    JobList(const JobList&) = delete;
    JobList& operator=(const JobList&) = delete;

    HWND Handle() const { return List; }
    // The columns' widths from their widths in characters in the window's font; a date column
    // as wide as the widest date in the job file's formats.
    void SizeColumns(const platform::DateTimeFormats& formats, UINT dpi);
    // Shows the rows, the current one selected; a row change it makes tells nobody.
    void Show(const std::vector<ui_model::GridRow>& rows, int current);
    // The selected row, -1 for none.
    int CurrentRow() const;
    // True while Show runs: its row changes are its own.
    bool Showing() const { return InShow; }
    // NM_CUSTOMDRAW from the list: draws the cells that must leave out their middle.
    LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
    // What the cell shows at its width now: its text, or the text with its middle left out.
    std::wstring ShownText(int row, int column) const;
    // The cell's tooltip: its text whole where it is cut, and the row's failure or hold.
    std::wstring ToolTipOf(int row, int column) const;
    // Where the job menu opens for the keyboard: below the current row, on the screen.
    POINT MenuPointOfCurrent() const;

private:
    static LRESULT CALLBACK ListMessages(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self);
    void SetCell(int row, int column, const std::string& text);
    // The cell's place in the list, and the room it gives its text.
    RECT CellRect(int row, int column) const;
    int Room(const RECT& cell, int column) const;
    bool Cut(int row, int column) const;
    const std::string& CellText(int row, int column) const;
    bool DrawCell(const NMLVCUSTOMDRAW& draw);
    // The mouse is at the point: the tooltip follows it from cell to cell.
    void Hover(POINT at);

    HWND List;
    HIMAGELIST Marks = nullptr;
    UINT Dpi = 96;
    std::vector<ui_model::GridRow> Rows;
    std::unique_ptr<ToolTip> CellTip;
    // The cell the tooltip is of; -1 for none.
    int TipRow = -1;
    int TipColumn = -1;
    bool InShow = false;
};

} // namespace varnholt::ui_win32
