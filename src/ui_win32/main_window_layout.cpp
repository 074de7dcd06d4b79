// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls and where they lie: the white strip on the left, the job list
// with the log box beneath on the right, the status bar at the bottom.

#include "ui_model/priority.h"
#include "ui_model/window_texts.h"
#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"
#include "ui_win32/dpi.h"
#include "ui_win32/job_list.h"
#include "ui_win32/keyboard.h"
#include "ui_win32/main_window.h"
#include "ui_win32/priority_panel.h"

#include <algorithm>

namespace varnholt::ui_win32 {
namespace {

// The white strip's width in 96-DPI pixels; the job list and log start at StripWidth plus Margin,
// and StaticColours paints white only for controls whose left edge lies inside it.
constexpr int StripWidth = 193;
// Width of the status text and the links; placed at x 8, they end at 185, leaving 8 pixels before
// the strip's edge at 193.
constexpr int StatusWidth = 177;
// The status text's box: four lines at the least, as many as eight for a long text.
constexpr int StatusMinHeight = 58;
constexpr int StatusMaxLines = 8;
// Height of the log box in 96-DPI pixels, kept fixed while the job list above it takes the rest of
// the height.
constexpr int LogHeight = 55;
constexpr int Margin = 4;

} // namespace

// Tab order follows the order in which the children are created here; the two SetWindowPos calls
// below then move two controls out of that order.
void MainWindow::CreateControls() {
    using namespace ui_model;
    AddControl(Window, WC_STATIC, Wide(StatusHeading), SS_LEFT, IdStatusHeading);
    AddControl(Window, WC_STATIC, Wide(PriorityCaption), SS_RIGHT, IdPriorityCaption);
    Priority = std::make_unique<PriorityPanel>(Window, IdPriority, StartPriorityDigit);
    StatusText = AddControl(Window, WC_STATIC, Wide(StartStatusText),
                            SS_LEFT | SS_NOTIFY | SS_EDITCONTROL | SS_NOPREFIX, IdStatusText);
    StatusTip = std::make_unique<ToolTip>(Window, StatusText);
    AddControl(Window, WC_STATIC, Wide(BackupsHeading), SS_LEFT, IdBackupsHeading);
    Jobs = std::make_unique<JobList>(Window, IdJobList);
    LogBox = AddControl(Window, WC_EDIT, L"",
                        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        IdLog, WS_EX_CLIENTEDGE);
    LetTabLeave(LogBox);
    AddLink(Window, AddLinkText, IdAddLink);
    AddLink(Window, RemoveLinkText, IdRemoveLink);
    HWND aboutLink = AddLink(Window, AboutLinkText, IdAboutLink, LWS_RIGHT);
    // Tab follows the order of the children: the status text after the log, the priority
    // digit after the last link.
    PressableByKeyboard(StatusText);
    PressableByKeyboard(Priority->Handle());
    // With a sibling given as the insert-after window and no move or size, SetWindowPos changes
    // only the z-order, which is also the Tab order.
    const UINT orderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(StatusText, LogBox, 0, 0, 0, 0, orderOnly);
    ::SetWindowPos(Priority->Handle(), aboutLink, 0, 0, 0, 0, orderOnly);
    // Created after the other controls; Layout does nothing until this handle exists, so any size
    // message that arrives earlier is ignored.
    StatusBar = AddControl(Window, STATUSCLASSNAMEW, L"", SBARS_SIZEGRIP, IdStatusBar);
    PathTip = std::make_unique<ToolTip>(StatusBar);
    InfoBrush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
    MakeFonts();
}

// Called again from DpiChanged to rebuild both fonts at the new DPI; the two headings get the bold
// font and everything else the plain one.
void MainWindow::MakeFonts() {
    TextFont.Make(TextPixels, false, Dpi);
    BoldFont.Make(TextPixels, true, Dpi);
    SetFontOfChildren(Window, TextFont.Handle());
    for (int id : {IdStatusHeading, IdBackupsHeading})
        ::SendMessageW(::GetDlgItem(Window, id), WM_SETFONT,
                       reinterpret_cast<WPARAM>(BoldFont.Handle()), TRUE);
    Priority->SetFont(TextFont.Handle());
    // Right edges of the status bar's parts; the -1 makes the last part, the current path, run to
    // the bar's right end.
    const int parts[] = {Scaled(150, Dpi), Scaled(350, Dpi), -1};
    ::SendMessageW(StatusBar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(parts));
}

void MainWindow::Layout() {
    if (StatusBar == nullptr)
        return;
    ::SendMessageW(StatusBar, WM_SIZE, 0, 0);
    RECT client{};
    ::GetClientRect(Window, &client);
    RECT bar{};
    ::GetWindowRect(StatusBar, &bar);
    // Top of the status bar in client coordinates; the about link and the log box are placed above
    // it.
    const int bottom = client.bottom - (bar.bottom - bar.top);

    // What lies below the status text moves down as far as the text needs.
    const int below = StatusHeight - StatusMinHeight;
    const struct {
        int Id;
        Box At;
    } strip[] = {
        {IdStatusHeading, {8, 8, 60, 16}},
        {IdPriorityCaption, {100, 8, 61, 16}},
        {IdPriority, {169, 8, 16, 16}},
        {IdStatusText, {8, 28, StatusWidth, StatusHeight}},
        {IdBackupsHeading, {8, 96 + below, 100, 16}},
        {IdAddLink, {8, 116 + below, StatusWidth, 16}},
        {IdRemoveLink, {8, 134 + below, StatusWidth, 16}},
    };
    for (const auto& control : strip)
        Place(::GetDlgItem(Window, control.Id), control.At, Dpi);
    const auto s = [this](int pixels) { return Scaled(pixels, Dpi); };
    ::SetWindowPos(::GetDlgItem(Window, IdAboutLink), nullptr, s(8), bottom - s(6 + 16), s(177),
                   s(16), SWP_NOZORDER | SWP_NOACTIVATE);

    const int left = s(StripWidth + Margin);
    const int width = client.right - left - s(Margin);
    // At 96 DPI with bottom = 500, listHeight = 500 - 4 - 55 - 4 = 437, and the log box then spans
    // 441 to 496, one margin above the bar.
    const int listHeight = bottom - s(Margin) - s(LogHeight) - s(Margin);
    ::SetWindowPos(Jobs->Handle(), nullptr, left, s(Margin), width, listHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(LogBox, nullptr, left, s(Margin) + listHeight, width, s(LogHeight),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Part 2 may have changed width, so the path is elided again to fit its new room.
    ShowPath();
    ::InvalidateRect(Window, nullptr, TRUE);
}

// Returns true only when the height changes, so the caller lays the window out again only then.
bool MainWindow::FitStatusText(std::wstring_view text) {
    const int pixels = WrappedHeight(StatusText, text, Scaled(StatusWidth, Dpi), StatusMaxLines);
    // The measured pixels are converted back to 96-DPI units: at 144 DPI, 120 pixels give 80 + 1 =
    // 81, and never less than 58.
    const int height = std::max(StatusMinHeight, ::MulDiv(pixels, 96, static_cast<int>(Dpi)) + 1);
    if (height == StatusHeight)
        return false;
    StatusHeight = height;
    return true;
}

void MainWindow::PaintStrip() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(Window, &paint);
    RECT strip{};
    ::GetClientRect(Window, &strip);
    strip.right = Scaled(StripWidth, Dpi);
    ::FillRect(dc, &strip, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::EndPaint(Window, &paint);
}

HBRUSH MainWindow::StaticColours(HDC dc, HWND control) {
    if (control == LogBox) {
        // The log reads like a note: pale yellow, as the system's tooltips are.
        ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
        ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
        return InfoBrush;
    }
    RECT place{};
    ::GetWindowRect(control, &place);
    POINT corner{place.left, place.top};
    ::ScreenToClient(Window, &corner);
    // Controls outside the strip get null and keep their default colours.
    if (corner.x >= Scaled(StripWidth, Dpi))
        return nullptr;
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, RGB(0, 0, 0));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

// The fonts and the list's columns are remade before the move to the suggested rectangle, so the
// final Layout measures with the new DPI.
void MainWindow::DpiChanged(UINT dpi, const RECT& suggested) {
    Dpi = dpi;
    MakeFonts();
    Jobs->SizeColumns(Model->Config().DateTimeFormats(), Dpi);
    ::SetWindowPos(Window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
}

} // namespace varnholt::ui_win32
