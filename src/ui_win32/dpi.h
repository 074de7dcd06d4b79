// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sizes are written for 96 dots per inch and scaled to the monitor the window is on.

#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {

// The window's dots per inch (the system's where the system cannot tell a window's).
UINT DpiOf(HWND window);

inline int Scaled(int pixels, UINT dpi) {
    return ::MulDiv(pixels, static_cast<int>(dpi), 96);
}

// A rectangle in 96-DPI pixels.
struct Box {
    int Left;
    int Top;
    int Width;
    int Height;
};

// Moves a control to the box, scaled.
void Place(HWND control, Box box, UINT dpi);

// Sizes a top-level window so that its client area is width by height 96-DPI pixels, centred
// on `centre` (or on the work area of its monitor when null).
void SizeClientArea(HWND window, int width, int height, HWND centre);

} // namespace varnholt::ui_win32
