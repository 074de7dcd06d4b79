// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fonts of a window at its DPI: the system's message font (the face and size the user set
// for the text of message boxes), in bold, and larger ones for the about box and the add
// dialog's warning, all in the message font's face.

#include "ui_model/text_scale.h"
#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {

// One font, deleted with the object.
class Font {
public:
    Font() = default;
    ~Font() { Reset(nullptr); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Height in 96-DPI pixels of the layout (see ui_model/text_scale.h): TextPixels is the
    // message font's own height, and every other height grows or shrinks with it.
    void Make(int pixels, bool bold, UINT dpi);
    HFONT Handle() const { return Current; }

private:
    void Reset(HFONT font);
    HFONT Current = nullptr;
};

// The height of the program's text in the layout.
inline constexpr int TextPixels = ui_model::LayoutTextPixels;

// Sets the font of every child window.
void SetFontOfChildren(HWND parent, HFONT font);

} // namespace varnholt::ui_win32
