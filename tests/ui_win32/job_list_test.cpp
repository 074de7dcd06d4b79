// SPDX-License-Identifier: GPL-3.0-or-later
// The job list of the Win32 window, made in this process: a cell too narrow for its text
// leaves out the middle, and its tooltip holds the text whole.

#include "ui_model/elided_text.h"
#include "ui_win32/job_list.h"

#include <gtest/gtest.h>

namespace varnholt::ui_win32 {
namespace {

std::size_t ColumnOf(JobField field) {
    const auto& columns = ui_model::GridColumns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Field == field)
            return i;
    return 0;
}

TEST(JobList, ACutPathLeavesOutItsMiddleAndItsTooltipHoldsItWhole) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    HWND parent = ::CreateWindowExW(0, WC_STATICW, L"", WS_OVERLAPPEDWINDOW, 0, 0, 900, 300,
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    {
        JobList jobs(parent, 100);
        ::SetWindowPos(jobs.Handle(), nullptr, 0, 0, 880, 280, SWP_NOZORDER);
        jobs.SizeColumns({"%d.%m.%Y", "%H:%M:%S"}, 96);
        const std::string whole = "C:\\Users\\me\\Pictures\\every summer from the first to the "
                                  "last one\\kept here\\";
        ui_model::GridRow failed;
        failed.ID = 1;
        failed.Cells.assign(ui_model::GridColumns().size(), "");
        failed.Cells[ColumnOf(JobField::Source)] = whole;
        failed.Cells[ColumnOf(JobField::Target)] = "D:\\";
        failed.Failed = true;
        failed.FailureToolTip = "Last run failed at 14:02: source folder not reachable";
        jobs.Show({failed}, 0);

        const std::wstring shown = jobs.ShownText(0, static_cast<int>(ColumnOf(JobField::Source)));
        const std::wstring ellipsis = platform::Widen(ui_model::Ellipsis);
        EXPECT_EQ(shown.rfind(L"C:\\Users\\", 0), 0u) << platform::Narrow(shown);
        EXPECT_TRUE(shown.ends_with(L"\\kept here\\")) << platform::Narrow(shown);
        EXPECT_NE(shown.find(ellipsis), std::wstring::npos);
        EXPECT_EQ(jobs.ToolTipOf(0, static_cast<int>(ColumnOf(JobField::Source))),
                  platform::Widen(whole + "\n" + failed.FailureToolTip));
        // A cell that fits shows its text as it is, and its tooltip only the row's failure.
        const int target = static_cast<int>(ColumnOf(JobField::Target));
        EXPECT_EQ(jobs.ShownText(0, target), L"D:\\");
        EXPECT_EQ(jobs.ToolTipOf(0, target), platform::Widen(failed.FailureToolTip));
    }
    ::DestroyWindow(parent);
}

} // namespace
} // namespace varnholt::ui_win32
