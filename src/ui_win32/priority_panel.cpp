// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/priority_panel.h"

#include "ui_model/priority.h"
#include "ui_model/window_texts.h"
#include "ui_win32/controls.h"

#include <string>

namespace varnholt::ui_win32 {
namespace {

constexpr const wchar_t* PanelClass = L"VarnholtPriorityPanel";

COLORREF ColourOf(ui_model::Rgb rgb) {
    return RGB(rgb.Red, rgb.Green, rgb.Blue);
}

// The hand cursor shows that the panel can be clicked; with no background brush, Paint covers the
// whole client area itself.
void RegisterPanelClass(WNDPROC procedure) {
    WNDCLASSEXW panelClass{};
    panelClass.cbSize = sizeof panelClass;
    panelClass.lpfnWndProc = procedure;
    panelClass.hInstance = ::GetModuleHandleW(nullptr);
    panelClass.hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    panelClass.lpszClassName = PanelClass;
    // A second registration fails harmlessly: the class is the same.
    ::RegisterClassExW(&panelClass);
}

} // namespace

PriorityPanel::PriorityPanel(HWND parent, int id, int digit) : Digit(digit) {
    RegisterPanelClass(Procedure);
    // Until the pointer is stored just below, Procedure passes every message to DefWindowProcW,
    // including any sent while the panel is being created.
    Panel = AddControl(parent, PanelClass, L"", 0, id);
    ::SetWindowLongPtrW(Panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    Tip = std::make_unique<ToolTip>(parent, Panel);
    Tip->Show(Wide(ui_model::PriorityToolTip));
}

// Stores the digit and invalidates the panel, so the repaint shows the new level's colour.
void PriorityPanel::ShowDigit(int digit) {
    Digit = digit;
    ::InvalidateRect(Panel, nullptr, TRUE);
}

void PriorityPanel::SetFont(HFONT font) {
    TextFont = font;
    ::InvalidateRect(Panel, nullptr, TRUE);
}

void PriorityPanel::Paint() {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(Panel, &paint);
    RECT box{};
    ::GetClientRect(Panel, &box);
    // The digit shown is the level's own digit, as PriorityLevelOf returns it, not Digit as
    // stored.
    const ui_model::PriorityLevel& level = ui_model::PriorityLevelOf(Digit);
    // The brush is made and deleted within each paint; the black frame is drawn over the fill
    // afterwards.
    HBRUSH fill = ::CreateSolidBrush(ColourOf(level.Colour));
    ::FillRect(dc, &box, fill);
    ::DeleteObject(fill);
    ::FrameRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // The previous font is put back into the device context before EndPaint.
    HGDIOBJ old = ::SelectObject(dc, TextFont);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ColourOf(ui_model::ReadableTextOn(level.Colour)));
    std::wstring digit = std::to_wstring(level.Digit);
    ::DrawTextW(dc, digit.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::EndPaint(Panel, &paint);
}

// A left or right click reaches the parent as WM_COMMAND, like a standard control's notification:
// the control id in the low word, the PressedButton value in the high word, and the panel's handle
// in lParam.
LRESULT CALLBACK PriorityPanel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<PriorityPanel*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) {
        ui_model::PressedButton button = ui_model::PressedButton::Other;
        switch (message) {
        case WM_PAINT:
            self->Paint();
            return 0;
        case WM_LBUTTONDOWN:
            button = ui_model::PressedButton::Left;
            break;
        case WM_RBUTTONDOWN:
            button = ui_model::PressedButton::Right;
            break;
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
        }
        const int id = ::GetDlgCtrlID(window);
        ::SendMessageW(::GetParent(window), WM_COMMAND, MAKEWPARAM(id, static_cast<WORD>(button)),
                       reinterpret_cast<LPARAM>(window));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace varnholt::ui_win32
