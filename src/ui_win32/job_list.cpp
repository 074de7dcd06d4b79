// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/job_list.h"

#include "ui_model/tray_pixels.h"
#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/icons.h"

#include <windowsx.h>

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

// The image index given to a row that has no mark.
constexpr int NoMark = -1;
// Their places in the image list.
constexpr int FailureMark = 0;
// These indices must follow the order in which SizeColumns adds the pictures: the failure mark
// first, then the held mark.
constexpr int HeldMark = 1;

// Every RowMark case is listed; a value outside them also ends in NoMark.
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
    // Report view with at most one selected row, which still shows as selected when the list loses
    // the focus.
    List = AddControl(parent, WC_LISTVIEWW, L"",
                      WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, id,
                      WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES |
                                                LVS_EX_DOUBLEBUFFER);
    const auto& columns = ui_model::GridColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::wstring title = Wide(columns[i].Title);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = title.data();
        // A placeholder width; SizeColumns sets the real widths once the DPI and date formats are
        // known.
        column.cx = 50;
        ListView_InsertColumn(List, static_cast<int>(i), &column);
    }
    // The tip covers only the cell under the mouse, and Hover keeps it there. The subclass carries
    // this pointer, so the object must stay at this address while the list lives; the destructor
    // removes the subclass.
    CellTip = std::make_unique<ToolTip>(List);
    ::SetWindowSubclass(List, ListMessages, 0, reinterpret_cast<DWORD_PTR>(this));
}

JobList::~JobList() {
    ::RemoveWindowSubclass(List, ListMessages, 0);
    if (Marks != nullptr)
        ImageList_Destroy(Marks);
}

// Called again at a new DPI, this remakes the marks at that DPI's small icon size and measures
// every width again.
void JobList::SizeColumns(const platform::DateTimeFormats& formats, UINT dpi) {
    Dpi = dpi;
    // The failure and held marks, in the small icon size of this DPI.
    const int markSize = Scaled(16, dpi);
    if (Marks != nullptr)
        ImageList_Destroy(Marks);
    Marks = ImageList_Create(markSize, markSize, ILC_COLOR32, 2, 1);
    for (const ui_model::Picture& picture :
         {ui_model::FailureMarkPicture(), ui_model::HeldMarkPicture()}) {
        HICON mark = MakeIcon(picture, markSize);
        // The image list keeps its own copy of each icon, so the made icon is destroyed right
        // after.
        ImageList_AddIcon(Marks, mark);
        ::DestroyIcon(mark);
    }
    ListView_SetImageList(List, Marks, LVSIL_SMALL);

    // The width of one "x" in the list's font stands for a character. It is at least 1 pixel, so a
    // failed measurement still leaves the columns some width.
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
        // Padding for both sides is added here. A 10-character column with a 7-pixel "x" is 70
        // wide, or 88 at 144 DPI after Scaled(12).
        ListView_SetColumnWidth(List, static_cast<int>(i), width + Scaled(12, dpi));
    }
}

// A cell whose text is unchanged is not set again, which spares it a repaint at each refresh.
void JobList::SetCell(int row, int column, const std::string& text) {
    std::wstring wide = Wide(text);
    // A text longer than this buffer never compares equal to its cut copy, so such a text is set
    // again each time.
    wchar_t shown[1024] = {};
    ListView_GetItemText(List, row, column, shown, 1024);
    if (wide != shown)
        ListView_SetItemText(List, row, column, wide.data());
}

void JobList::Show(const std::vector<ui_model::GridRow>& rows, int current) {
    // InShow is true while this code rewrites the rows.
    InShow = true;
    const int count = static_cast<int>(rows.size());
    // Items are removed or added only at the end, so the existing items are reused in place and
    // keep their state.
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
    // Rows is copied before the cells are set, so custom draw and the tooltip, which read Rows,
    // see the new data.
    Rows = rows;
    for (int row = 0; row < count; ++row) {
        const ui_model::GridRow& shown = rows[static_cast<std::size_t>(row)];
        for (std::size_t column = 0; column < shown.Cells.size(); ++column)
            SetCell(row, static_cast<int>(column), shown.Cells[column]);
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = MarkOf(shown);
        ListView_SetItem(List, &item);
    }
    // The tooltip is made anew at the next move of the mouse.
    TipRow = TipColumn = -1;
    // An empty rectangle takes the old tip off a cell whose text may have changed.
    CellTip->Cover({});
    // A current index outside the rows leaves the selection as it is. With LVS_SINGLESEL,
    // selecting one row clears any other.
    if (current >= 0 && current < count) {
        ListView_SetItemState(List, current, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(List, current, FALSE);
    }
    InShow = false;
}

int JobList::CurrentRow() const {
    // The first selected row, or -1 when no row is selected.
    return ListView_GetNextItem(List, -1, LVNI_SELECTED);
}

namespace {

// The room a cell leaves its text on either side, in 96-DPI pixels.
constexpr int CellPadding = 6;

} // namespace

// The result is in the list's client coordinates.
RECT JobList::CellRect(int row, int column) const {
    RECT cell{};
    ListView_GetSubItemRect(List, row, column, LVIR_BOUNDS, &cell);
    // The first column's bounds are the whole row's.
    if (column == 0)
        cell.right = cell.left + ListView_GetColumnWidth(List, 0);
    return cell;
}

int JobList::Room(const RECT& cell, int column) const {
    // For example, a 200-pixel cell at 96 DPI leaves 188 pixels, or 172 in the first column. The
    // 16 matches the mark size in SizeColumns.
    int room = cell.right - cell.left - 2 * Scaled(CellPadding, Dpi);
    // The first column holds the mark before its text.
    if (column == 0)
        room -= Scaled(16, Dpi);
    return room;
}

// A cell counts as cut when its full text, in the list's font, is wider than its room.
bool JobList::Cut(int row, int column) const {
    return TextWidth(List, Wide(CellText(row, column))) > Room(CellRect(row, column), column);
}

const std::string& JobList::CellText(int row, int column) const {
    // Rows or columns outside the data get this shared empty text, so callers need no checks of
    // their own.
    static const std::string none;
    if (row < 0 || row >= static_cast<int>(Rows.size()) || column < 0)
        return none;
    const std::vector<std::string>& cells = Rows[static_cast<std::size_t>(row)].Cells;
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : none;
}

std::wstring JobList::ShownText(int row, int column) const {
    return ElidedText(List, CellText(row, column), Room(CellRect(row, column), column));
}

std::wstring JobList::ToolTipOf(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(Rows.size()) || column < 0)
        return {};
    // The model picks the tip's text from the row, the column and whether that cell's text is cut.
    return Wide(ui_model::CellToolTip(Rows[static_cast<std::size_t>(row)],
                                      static_cast<std::size_t>(column), Cut(row, column)));
}

LRESULT JobList::CustomDraw(NMLVCUSTOMDRAW& draw) {
    // The list is asked for item and then subitem notifications, so each cell passes through
    // DrawCell. CDRF_SKIPDEFAULT tells the list that the cell is already drawn.
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        return DrawCell(draw) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
    default:
        return CDRF_DODEFAULT;
    }
}

// The list cuts a text at its end; a cell that must cut its text is drawn here instead, with
// the middle left out. The first column, with the mark, holds only the short ID: the list
// draws it.
bool JobList::DrawCell(const NMLVCUSTOMDRAW& draw) {
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    const int column = draw.iSubItem;
    // The first column, and any cell whose text fits, is left for the list to draw.
    if (column <= 0 || !Cut(row, column))
        return false;
    const RECT cell = CellRect(row, column);
    const bool selected = (ListView_GetItemState(List, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const bool focused = ::GetFocus() == List;
    // A selected row uses the highlight colours while the list has the focus and button-face
    // colours otherwise, matching LVS_SHOWSELALWAYS.
    const int background = !selected ? COLOR_WINDOW : focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
    const int foreground = !selected ? COLOR_WINDOWTEXT
                           : focused ? COLOR_HIGHLIGHTTEXT
                                     : COLOR_BTNTEXT;
    HDC dc = draw.nmcd.hdc;
    // The grid lines stay: they are the right and the bottom line of the cell.
    RECT inside{cell.left, cell.top, cell.right - 1, cell.bottom - 1};
    ::FillRect(dc, &inside, ::GetSysColorBrush(background));
    const std::wstring shown = ShownText(row, column);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(List, WM_GETFONT, 0, 0)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(foreground));
    // The text is inset by the same padding that Room subtracts, so the elided text fits the space
    // left.
    RECT text{cell.left + Scaled(CellPadding, Dpi), cell.top, cell.right - Scaled(CellPadding, Dpi),
              cell.bottom};
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    ::SelectObject(dc, old);
    return true;
}

void JobList::Hover(POINT at) {
    LVHITTESTINFO hit{};
    hit.pt = at;
    // Off the items, the hit test gives -1 as the row.
    ListView_SubItemHitTest(List, &hit);
    // Moves within one cell change nothing; the tip is rebuilt only when the mouse reaches a new
    // cell.
    if (hit.iItem == TipRow && hit.iSubItem == TipColumn)
        return;
    TipRow = hit.iItem;
    TipColumn = hit.iSubItem;
    // Off the cells the tooltip covers nothing and says nothing.
    const bool onCell = TipRow >= 0 && TipRow < static_cast<int>(Rows.size()) && TipColumn >= 0;
    CellTip->Show(onCell ? ToolTipOf(TipRow, TipColumn) : std::wstring());
    CellTip->Cover(onCell ? CellRect(TipRow, TipColumn) : RECT{});
}

LRESULT CALLBACK JobList::ListMessages(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR self) {
    // The pointer given to SetWindowSubclass by the constructor.
    auto* jobs = reinterpret_cast<JobList*>(self);
    switch (message) {
    case WM_MOUSEMOVE:
        jobs->Hover({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    // WM_NOTIFY reaches the list from its own header, including column resizes. Only the
    // remembered cell is forgotten here; the tip changes at the next mouse move.
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        // A column's width or the scrolled place changed: the cells are measured anew.
        jobs->TipRow = jobs->TipColumn = -1;
        break;
    default:
        break;
    }
    // Every message goes on to the list, whether it was looked at here or not.
    return ::DefSubclassProc(list, message, wParam, lParam);
}

POINT JobList::MenuPointOfCurrent() const {
    RECT cell{};
    // With no row selected, the point is taken from the first row.
    const int row = std::max(CurrentRow(), 0);
    ListView_GetItemRect(List, row, &cell, LVIR_LABEL);
    // The bottom-left corner of the row's label, turned into screen coordinates.
    POINT at{cell.left, cell.bottom};
    ::ClientToScreen(List, &at);
    return at;
}

} // namespace varnholt::ui_win32
