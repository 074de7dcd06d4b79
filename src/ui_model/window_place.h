// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the main window opens: where it was when the program last ended, or centred at its
// first size, and in either case on a screen, its title bar within reach. Rectangles are in
// the screen coordinates of the view's toolkit.

#include <cstddef>
#include <optional>
#include <vector>

namespace varnholt::ui_model {

struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Where the window's frame begins and how large its inner area is: what every toolkit can set
// again exactly, whatever the frame the desktop draws around it.
struct WindowPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

// The widths of the frame around the inner area; Top holds the title bar.
struct FrameMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The place the window takes. `remembered` is used where its frame lies at least partly on
// one of the screens' free areas (the desktop less its panels), else the window opens centred
// at `firstWidth` by `firstHeight` on the screen `opening`. Either way it is then moved and
// shrunk, as little as needed, until its whole frame lies on that one screen's free area.
WindowPlace PlaceWindow(const std::optional<WindowPlace>& remembered, int firstWidth,
                        int firstHeight, const FrameMargins& frame,
                        const std::vector<ScreenRect>& screens, std::size_t opening);

} // namespace varnholt::ui_model
