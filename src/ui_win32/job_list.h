#pragma once

// The job grid as a list-view in report mode: the model's columns, one row a job, a failed
// job's mark in its first cell and its tooltip, the current job selected.

#include "platform/local_time.h"
#include "ui_model/job_grid_rows.h"
#include "ui_win32/win32.h"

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
    // The tooltip of a row, for LVN_GETINFOTIP.
    std::wstring ToolTipOf(int row) const;
    // Where the job menu opens for the keyboard: below the current row, on the screen.
    POINT MenuPointOfCurrent() const;

private:
    void SetCell(int row, int column, const std::string& text);

    HWND List;
    HIMAGELIST Marks = nullptr;
    std::vector<std::wstring> ToolTips;
    bool InShow = false;
};

} // namespace varnholt::ui_win32
