// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/fonts.h"

#include "ui_win32/dpi.h"

namespace varnholt::ui_win32 {

namespace {

// The system's message font, read afresh at each use: the user may change it at any time.
// Its height is given at the system's DPI.
LOGFONTW MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        // Where the system cannot tell: Tahoma at 8 points, the face the layout was drawn for.
        LOGFONTW tahoma{};
        tahoma.lfHeight = -Scaled(TextPixels, DpiOf(nullptr));
        ::lstrcpynW(tahoma.lfFaceName, L"Tahoma", LF_FACESIZE);
        return tahoma;
    }
    return metrics.lfMessageFont;
}

} // namespace

void Font::Make(int pixels, bool bold, UINT dpi) {
    LOGFONTW font = MessageFont();
    // The message font's height at 96 DPI: the text of the layout is that high.
    const int systemDpi = static_cast<int>(DpiOf(nullptr));
    const int text = ::MulDiv(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight, 96, systemDpi);
    font.lfHeight = -Scaled(ui_model::ScaledToText(pixels, text > 0 ? text : TextPixels), dpi);
    font.lfWidth = 0;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfQuality = CLEARTYPE_QUALITY;
    Reset(::CreateFontIndirectW(&font));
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
