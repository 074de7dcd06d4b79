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

namespace {

// A callback of the system, in its calling convention (which 32-bit Windows sets apart).
BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
    ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

} // namespace

void SetFontOfChildren(HWND parent, HFONT font) {
    ::EnumChildWindows(parent, SetFontOfChild, reinterpret_cast<LPARAM>(font));
}

} // namespace varnholt::ui_win32
