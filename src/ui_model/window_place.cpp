// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/window_place.h"

#include <algorithm>

namespace varnholt::ui_model {
namespace {

// The area two rectangles share, with the product taken in long long. Rectangles that only touch
// or lie apart give 0.
long long Overlap(const ScreenRect& a, const ScreenRect& b) {
    const long long width = std::min(a.Left + a.Width, b.Left + b.Width) - std::max(a.Left, b.Left);
    const long long height = std::min(a.Top + a.Height, b.Top + b.Height) - std::max(a.Top, b.Top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The outer frame starts at the place's Left and Top and adds the margins to the inner size.
ScreenRect FrameOf(const WindowPlace& place, const FrameMargins& frame) {
    return {place.Left, place.Top, frame.Left + place.Width + frame.Right,
            frame.Top + place.Height + frame.Bottom};
}

// The screen that shows most of the frame; none when no screen shows any of it.
std::optional<std::size_t> ScreenShowing(const ScreenRect& window,
                                         const std::vector<ScreenRect>& screens) {
    std::optional<std::size_t> best;
    long long shown = 0;
    // Only a strictly larger area replaces the best, so ties go to the earlier screen. A frame on
    // no screen leaves the result empty.
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (long long area = Overlap(window, screens[i]); area > shown) {
            shown = area;
            best = i;
        }
    return best;
}

// One side of the window inside one side of the screen: shrunk to fit, then moved in.
void Fit(int& start, int& inner, int margins, int screenStart, int screenLength) {
    // The inner length is capped so the frame fits the screen, and never drops below 1. For
    // example, inner 900 with margins 16 on an 800-wide screen becomes 784.
    inner = std::max(1, std::min(inner, screenLength - margins));
    const int outer = inner + margins;
    // The start is clamped so the frame's far edge stays on the screen. The inner max keeps the
    // range valid when even the smallest frame is wider than the screen, pinning it to the
    // screen's start.
    start =
        std::clamp(start, screenStart, std::max(screenStart, screenStart + screenLength - outer));
}

} // namespace

WindowPlace PlaceWindow(const std::optional<WindowPlace>& remembered, int firstWidth,
                        int firstHeight, const FrameMargins& frame,
                        const std::vector<ScreenRect>& screens, std::size_t opening) {
    // With no screens the remembered place is used as it is, or the first size at 0, 0, without
    // any fitting.
    if (screens.empty())
        return remembered.value_or(WindowPlace{0, 0, firstWidth, firstHeight, false});
    WindowPlace place;
    // An opening index past the last screen falls back to the last one.
    std::size_t screen = std::min(opening, screens.size() - 1);
    std::optional<std::size_t> showing;
    // A remembered place with no area counts as none, so the window opens centred.
    if (remembered && remembered->Width > 0 && remembered->Height > 0)
        showing = ScreenShowing(FrameOf(*remembered, frame), screens);
    if (showing) {
        place = *remembered;
        screen = *showing;
    } else {
        const ScreenRect& area = screens[screen];
        place.Width = firstWidth;
        place.Height = firstHeight;
        const ScreenRect outer = FrameOf(place, frame);
        // Centres the whole frame, not only the inner area: on a 1920-wide screen an outer width
        // of 816 gives Left 552.
        place.Left = area.Left + (area.Width - outer.Width) / 2;
        place.Top = area.Top + (area.Height - outer.Height) / 2;
    }
    const ScreenRect& area = screens[screen];
    // Both axes are fitted to the chosen screen, so even a remembered place is moved and shrunk
    // onto the screen that showed most of it.
    Fit(place.Left, place.Width, frame.Left + frame.Right, area.Left, area.Width);
    Fit(place.Top, place.Height, frame.Top + frame.Bottom, area.Top, area.Height);
    return place;
}

} // namespace varnholt::ui_model
