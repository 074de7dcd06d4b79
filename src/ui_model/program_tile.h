// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's picture as plain shapes, without a toolkit: a green square tile with a white
// hollow square at its centre, joined to the middle of each edge by a short white line. The
// window and the tray are drawn from it.

#include "ui_model/colour.h"

#include <vector>

namespace varnholt::ui_model {

// The tile is laid out on a grid of this many units a side and scaled to any size.
inline constexpr int TileUnits = 16;

// A filled rectangle in grid units.
struct TileRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    Rgb Colour;
};

// The rectangles of the tile, back to front. Image 0 has the hollow centre square; image 1, which
// the tray icon alternates with it while a backup runs, is its negative inside the rim: a white
// field with the green lines and the centre square filled green.
std::vector<TileRect> TileRects(int index);

} // namespace varnholt::ui_model
