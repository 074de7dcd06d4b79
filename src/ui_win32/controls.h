// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Child windows made in code: a control of a class with its text, style and number.

#include "ui_win32/win32.h"

#include <string>
#include <string_view>

namespace varnholt::ui_win32 {

// UTF-8 to UTF-16 and back, at every Win32 call.
inline std::wstring Wide(std::string_view text) {
    return platform::Widen(text);
}
inline std::string Utf8(std::wstring_view text) {
    return platform::Narrow(text);
}

// A text as a multi-line edit box takes it: each line ended by "\r\n".
std::wstring EditBoxText(std::string_view text);

// A visible child window; placed later (see Place in dpi.h).
HWND AddControl(HWND parent, const wchar_t* windowClass, std::wstring_view text, DWORD style,
                int id, DWORD extendedStyle = 0);

// A link: a SysLink control whose whole text is the link. Reached with Tab; Enter, Space and a
// click tell the parent through WM_NOTIFY (NM_CLICK or NM_RETURN).
HWND AddLink(HWND parent, std::string_view text, int id, DWORD style = 0);

// A control's text, and a text set only when it differs (no flicker at each tick).
std::wstring TextOf(HWND control);
void ShowText(HWND control, std::wstring_view text);

// A tooltip over a control, or over a part of it: made once, its text and its part changed at
// will. Its lines break where the text breaks them; an empty text shows none.
class ToolTip {
public:
    // Over the whole control.
    ToolTip(HWND parent, HWND control);
    // Over the part of the control that Cover gives, none until then.
    explicit ToolTip(HWND control);
    void Show(std::wstring_view text);
    // The part of the control, in its client coordinates.
    void Cover(const RECT& part);

private:
    TOOLINFOW Tool();

    HWND Tip;
    HWND Parent;
    HWND Control;
    bool WholeControl;
    std::wstring Text;
};

// How wide the text is in the control's font, in pixels.
int TextWidth(HWND control, std::wstring_view text);
// How high the text is in the control's font, in pixels, wrapped to the width as a static
// control with SS_EDITCONTROL wraps it (a long word broken too); at most `lines` lines.
int WrappedHeight(HWND control, std::wstring_view text, int width, int lines);
// The text with its middle left out where it is wider than `room` pixels in the control's font
// (ui_model/elided_text.h).
std::wstring ElidedText(HWND control, std::string_view text, int room);

// True for a link's activation: a click, or Enter or Space on it.
bool IsLinkActivation(const NMHDR& header);

} // namespace varnholt::ui_win32
