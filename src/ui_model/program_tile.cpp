// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/program_tile.h"

namespace varnholt::ui_model {
namespace {

constexpr Rgb Rim{0, 128, 0};
constexpr Rgb Green{0, 160, 0};

} // namespace

std::vector<TileRect> TileRects(int index) {
    // Image 1 swaps the green and the white inside the rim: at 16 pixels a change of the
    // centre square alone is four pixels, which nobody sees blink in the tray.
    const bool running = index == 1;
    const Rgb field = running ? White : Green;
    const Rgb figure = running ? Green : White;
    std::vector<TileRect> rects = {
        {0, 0, 16, 16, Rim},
        {0.5, 0.5, 15, 15, field},
        // The four short lines from the middle of each edge to the centre square.
        {7, 1, 2, 4, figure},
        {7, 11, 2, 4, figure},
        {1, 7, 4, 2, figure},
        {11, 7, 4, 2, figure},
        // The centre square.
        {5, 5, 6, 6, figure},
    };
    if (!running)
        rects.push_back({6.5, 6.5, 3, 3, field});
    return rects;
}

} // namespace varnholt::ui_model
