// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows' sizes are laid out for text 11 pixels high (8 points at 96 dots per inch). On a
// desktop whose text is larger or smaller, every size grows or shrinks with it, so that what
// fitted still fits.

namespace varnholt::ui_model {

inline constexpr int LayoutTextPixels = 11;

// A size of the layout for text `textPixels` high; never below 1 where the size was not.
int ScaledToText(int pixels, int textPixels);

} // namespace varnholt::ui_model
