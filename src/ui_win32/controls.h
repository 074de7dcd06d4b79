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

// A visible child window; placed later (see Place in dpi.h).
HWND AddControl(HWND parent, const wchar_t* windowClass, std::wstring_view text, DWORD style,
                int id, DWORD extendedStyle = 0);

// A link: a SysLink control whose whole text is the link. Reached with Tab; Enter, Space and a
// click tell the parent through WM_NOTIFY (NM_CLICK or NM_RETURN).
HWND AddLink(HWND parent, std::string_view text, int id, DWORD style = 0);

// A control's text, and a text set only when it differs (no flicker at each tick).
std::wstring TextOf(HWND control);
void ShowText(HWND control, std::wstring_view text);

// A tooltip over a control: made once, its text changed at will. Its lines break where the
// text breaks them.
class ToolTip {
public:
    ToolTip(HWND parent, HWND control);
    void Show(std::wstring_view text);

private:
    HWND Tip;
    HWND Parent;
    HWND Control;
    std::wstring Text;
};

// How wide the text is in the control's font, in pixels.
int TextWidth(HWND control, std::wstring_view text);

// True for a link's activation: a click, or Enter or Space on it.
bool IsLinkActivation(const NMHDR& header);

} // namespace varnholt::ui_win32
