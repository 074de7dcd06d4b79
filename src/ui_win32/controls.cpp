#include "ui_win32/controls.h"

namespace varnholt::ui_win32 {

HWND AddControl(HWND parent, const wchar_t* windowClass, std::wstring_view text, DWORD style,
                int id, DWORD extendedStyle) {
    return ::CreateWindowExW(extendedStyle, windowClass, std::wstring(text).c_str(),
                             WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

HWND AddLink(HWND parent, std::string_view text, int id, DWORD style) {
    return AddControl(parent, WC_LINK, L"<a>" + Wide(text) + L"</a>", WS_TABSTOP | style, id);
}

std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ShowText(HWND control, std::wstring_view text) {
    if (TextOf(control) != text)
        ::SetWindowTextW(control, std::wstring(text).c_str());
}

ToolTip::ToolTip(HWND parent, HWND control)
    : Tip(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                            nullptr, ::GetModuleHandleW(nullptr), nullptr)),
      Parent(parent), Control(control) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Parent;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    tool.lpszText = Text.data();
    ::SendMessageW(Tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(Tip, TTM_SETMAXTIPWIDTH, 0, 400);
}

void ToolTip::Show(std::wstring_view text) {
    if (text == Text)
        return;
    Text = text;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Parent;
    tool.uId = reinterpret_cast<UINT_PTR>(Control);
    tool.lpszText = Text.data();
    ::SendMessageW(Tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

int TextWidth(HWND control, std::wstring_view text) {
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

bool IsLinkActivation(const NMHDR& header) {
    return header.code == NM_CLICK || header.code == NM_RETURN;
}

} // namespace varnholt::ui_win32
