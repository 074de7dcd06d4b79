#include "ui_win32/fonts.h"

#include "ui_win32/dpi.h"

namespace varnholt::ui_win32 {

void Font::Make(int pixels, bool bold, UINT dpi) {
    Reset(::CreateFontW(-Scaled(pixels, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
}

void Font::Reset(HFONT font) {
    if (Current != nullptr)
        ::DeleteObject(Current);
    Current = font;
}

void SetFontOfChildren(HWND parent, HFONT font) {
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM handle) -> BOOL {
            ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(handle), TRUE);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

} // namespace varnholt::ui_win32
