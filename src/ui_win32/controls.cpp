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

bool IsLinkActivation(const NMHDR& header) {
    return header.code == NM_CLICK || header.code == NM_RETURN;
}

} // namespace varnholt::ui_win32
