// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/controls.h"

#include "ui_model/elided_text.h"

#include <algorithm>

namespace varnholt::ui_win32 {

// Puts a '\r' before each '\n' that lacks one and leaves existing pairs alone, so "a\nb\r\nc"
// becomes "a\r\nb\r\nc". The work is done in UTF-8, and the result is widened once at the end.
std::wstring EditBoxText(std::string_view text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            lines += '\r';
        lines += text[i];
    }
    return Wide(lines);
}

HWND AddControl(HWND parent, const wchar_t* windowClass, std::wstring_view text, DWORD style,
                int id, DWORD extendedStyle) {
    // The control is made at the origin with no size, and the caller places it afterwards. For a
    // child window the menu argument carries the control's number, which WM_COMMAND and GetDlgItem
    // report back.
    return ::CreateWindowExW(extendedStyle, windowClass, std::wstring(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

HWND AddLink(HWND parent, std::string_view text, int id, DWORD style) {
    // The whole text sits inside one anchor, so it forms a single link.
    return AddControl(parent, WC_LINK, L"<a>" + Wide(text) + L"</a>", WS_TABSTOP | style, id);
}

std::wstring TextOf(HWND control) {
    // The buffer leaves room for the null that GetWindowTextW writes. It is then cut to the count
    // of characters actually copied, so the result never ends in a null.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ShowText(HWND control, std::wstring_view text) {
    if (TextOf(control) != text)
        ::SetWindowTextW(control, std::wstring(text).c_str());
}

namespace {

HWND MakeTip(HWND owner) {
    // TTS_NOPREFIX keeps an ampersand as written. TTS_ALWAYSTIP shows the tip even while the owner
    // is inactive. The maximum width makes the tip break at the line breaks in its text and wrap
    // lines longer than 400 pixels.
    HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 400);
    return tip;
}

} // namespace

ToolTip::ToolTip(HWND parent, HWND control)
    : Tip(MakeTip(parent)), Parent(parent), Control(control), WholeControl(true) {
    // Because the tool's identity is the control's handle (TTF_IDISHWND), the tip covers the
    // control's whole area with no rectangle to keep up.
    TOOLINFOW tool = Tool();
    ::SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

ToolTip::ToolTip(HWND control)
    : Tip(MakeTip(control)), Parent(control), Control(control), WholeControl(false) {
    // This tool is number 1 on the control and has an empty rectangle, so it covers nothing until
    // Cover gives it a part.
    TOOLINFOW tool = Tool();
    ::SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

TOOLINFOW ToolTip::Tool() {
    // The tool is rebuilt for every message from the fields. The tooltip matches a tool by hwnd
    // and uId, which stay fixed for the object's life. TTF_SUBCLASS lets the tooltip watch the
    // mouse over the window by itself.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS | (WholeControl ? TTF_IDISHWND : 0);
    tool.hwnd = Parent;
    tool.uId = WholeControl ? reinterpret_cast<UINT_PTR>(Control) : 1;
    tool.lpszText = Text.data();
    return tool;
}

void ToolTip::Show(std::wstring_view text) {
    // An unchanged text is not sent again.
    if (text == Text)
        return;
    Text = text;
    TOOLINFOW tool = Tool();
    ::SendMessageW(Tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTip::Cover(const RECT& part) {
    TOOLINFOW tool = Tool();
    tool.rect = part;
    ::SendMessageW(Tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

int TextWidth(HWND control, std::wstring_view text) {
    // A new DC holds the default font. The control's font is selected for the measurement, and the
    // old font is put back before the DC is released.
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

int WrappedHeight(HWND control, std::wstring_view text, int width, int lines) {
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // DT_CALCRECT keeps the width and moves the bottom down to fit the wrapped text; nothing is
    // drawn.
    RECT box{0, 0, width, 0};
    ::DrawTextW(dc, text.data(), static_cast<int>(text.size()), &box,
                DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    // The height is capped at `lines` lines of the font. With a 13-pixel line, text that wraps to
    // five lines with lines = 3 gives 39.
    return std::min<int>(box.bottom - box.top, lines * metrics.tmHeight);
}

std::wstring ElidedText(HWND control, std::string_view text, int room) {
    return Wide(ui_model::ElideMiddle(
        text, room, [control](std::string_view part) { return TextWidth(control, Wide(part)); }));
}

bool IsLinkActivation(const NMHDR& header) {
    return header.code == NM_CLICK || header.code == NM_RETURN;
}

} // namespace varnholt::ui_win32
