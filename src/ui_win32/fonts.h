#pragma once

// The fonts of a window at its DPI: the program's Tahoma at 8 points, as the Qt view has it,
// in bold, and larger ones in pixels for the about box and the add dialog's warning.

#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {

// One font, deleted with the object.
class Font {
public:
    Font() = default;
    ~Font() { Reset(nullptr); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Height in 96-DPI pixels.
    void Make(int pixels, bool bold, UINT dpi);
    HFONT Handle() const { return Current; }

private:
    void Reset(HFONT font);
    HFONT Current = nullptr;
};

// The program's text size: 8 points, in 96-DPI pixels.
inline constexpr int TextPixels = 11;

// Sets the font of every child window.
void SetFontOfChildren(HWND parent, HFONT font);

} // namespace varnholt::ui_win32
