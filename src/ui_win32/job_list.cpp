#include "ui_win32/job_list.h"

#include "ui_model/tray_pixels.h"
#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/icons.h"

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

constexpr int NoMark = -1;
// Their places in the image list.
constexpr int FailureMark = 0;
constexpr int HeldMark = 1;

int MarkOf(const ui_model::GridRow& row) {
    switch (ui_model::RowMarkOf(row)) {
    case ui_model::RowMark::Held:
        return HeldMark;
    case ui_model::RowMark::Failed:
        return FailureMark;
    case ui_model::RowMark::None:
        break;
    }
    return NoMark;
}

} // namespace

JobList::JobList(HWND parent, int id) {
    List = AddControl(parent, WC_LISTVIEWW, L"",
                      WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, id,
                      WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER);
    const auto& columns = ui_model::GridColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::wstring title = Wide(columns[i].Title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = title.data();
        column.cx = 50;
        ListView_InsertColumn(List, static_cast<int>(i), &column);
    }
}

JobList::~JobList() {
    if (Marks != nullptr)
        ImageList_Destroy(Marks);
}

void JobList::SizeColumns(const platform::DateTimeFormats& formats, UINT dpi) {
    // The failure and held marks, in the small icon size of this DPI.
    const int markSize = Scaled(16, dpi);
    if (Marks != nullptr)
        ImageList_Destroy(Marks);
    Marks = ImageList_Create(markSize, markSize, ILC_COLOR32, 2, 1);
    for (const ui_model::Picture& picture :
         {ui_model::FailureMarkPicture(), ui_model::HeldMarkPicture()}) {
        HICON mark = MakeIcon(picture, markSize);
        ImageList_AddIcon(Marks, mark);
        ::DestroyIcon(mark);
    }
    ListView_SetImageList(List, Marks, LVSIL_SMALL);

    const int character = std::max(1, TextWidth(List, L"x"));
    const int dateWidth = TextWidth(List, Wide(ui_model::WidestDateText(formats)));
    const auto& columns = ui_model::GridColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        int width = columns[i].WidthCharacters * character;
        if (columns[i].IsDate)
            width = std::max(width, dateWidth);
        // The first column holds the mark beside its text.
        if (i == 0)
            width += markSize;
        ListView_SetColumnWidth(List, static_cast<int>(i), width + Scaled(12, dpi));
    }
}

void JobList::SetCell(int row, int column, const std::string& text) {
    std::wstring wide = Wide(text);
    wchar_t shown[1024] = {};
    ListView_GetItemText(List, row, column, shown, 1024);
    if (wide != shown)
        ListView_SetItemText(List, row, column, wide.data());
}

void JobList::Show(const std::vector<ui_model::GridRow>& rows, int current) {
    InShow = true;
    const int count = static_cast<int>(rows.size());
    while (ListView_GetItemCount(List) > count)
        ListView_DeleteItem(List, ListView_GetItemCount(List) - 1);
    while (ListView_GetItemCount(List) < count) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = ListView_GetItemCount(List);
        item.pszText = const_cast<wchar_t*>(L"");
        item.iImage = NoMark;
        ListView_InsertItem(List, &item);
    }
    ToolTips.clear();
    for (int row = 0; row < count; ++row) {
        const ui_model::GridRow& shown = rows[static_cast<std::size_t>(row)];
        for (std::size_t column = 0; column < shown.Cells.size(); ++column)
            SetCell(row, static_cast<int>(column), shown.Cells[column]);
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = MarkOf(shown);
        ListView_SetItem(List, &item);
        ToolTips.push_back(Wide(ui_model::RowToolTip(shown)));
    }
    if (current >= 0 && current < count) {
        ListView_SetItemState(List, current, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(List, current, FALSE);
    }
    InShow = false;
}

int JobList::CurrentRow() const {
    return ListView_GetNextItem(List, -1, LVNI_SELECTED);
}

std::wstring JobList::ToolTipOf(int row) const {
    return row >= 0 && row < static_cast<int>(ToolTips.size())
               ? ToolTips[static_cast<std::size_t>(row)]
               : std::wstring();
}

POINT JobList::MenuPointOfCurrent() const {
    RECT cell{};
    const int row = std::max(CurrentRow(), 0);
    ListView_GetItemRect(List, row, &cell, LVIR_LABEL);
    POINT at{cell.left, cell.bottom};
    ::ClientToScreen(List, &at);
    return at;
}

} // namespace varnholt::ui_win32
