// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What makes the windows usable from the keyboard beyond what the dialog manager gives: Tab
// that leaves a multi-line box, controls pressed by keys, and focus cues shown from the start.

#include "ui_win32/win32.h"

namespace varnholt::ui_win32 {

// A multi-line edit box keeps Enter and the arrows for itself but lets Tab and Shift+Tab move
// on to the next control, as every other control does; left alone it would hold the focus.
void LetTabLeave(HWND edit);

// A control that acts on a mouse press reached by Tab as well: it shows a focus rectangle while
// it has the focus, and Enter or Space press it as the left mouse button does, with Shift as
// the right one.
void PressableByKeyboard(HWND control);

// Focus rectangles and access-key underlines shown from the start, not only after the first
// key press: the keyboard user sees at once where the focus is.
void ShowFocusCues(HWND window);

} // namespace varnholt::ui_win32
