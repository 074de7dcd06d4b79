// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/tray_pixels.h"

#include "ui_model/program_tile.h"
#include "ui_model/window_texts.h"

namespace varnholt::ui_model {
namespace {

constexpr std::uint32_t Clear = 0x00000000;
constexpr std::uint32_t Light = 0xFFFFFFFF;
constexpr std::uint32_t Red = 0xFFC81E1E;
constexpr std::uint32_t Amber = 0xFFE09A12;

std::uint32_t Opaque(Rgb colour) {
    return 0xFF000000u | static_cast<std::uint32_t>(colour.Red) << 16 |
           static_cast<std::uint32_t>(colour.Green) << 8 | static_cast<std::uint32_t>(colour.Blue);
}

// The tile's rectangles at one pixel a grid unit: a pixel takes a rectangle's colour when its
// centre lies inside it (not on its edge), so half-unit edges fall the same way on each side.
void FillTile(Picture& picture, int image) {
    static_assert(TileUnits == PictureSize);
    for (const TileRect& rect : TileRects(image))
        for (int y = 0; y < PictureSize; ++y)
            for (int x = 0; x < PictureSize; ++x)
                if (x + 0.5 > rect.Left && x + 0.5 < rect.Left + rect.Width && y + 0.5 > rect.Top &&
                    y + 0.5 < rect.Top + rect.Height)
                    picture[static_cast<std::size_t>(y * PictureSize + x)] = Opaque(rect.Colour);
}

// Whether the pixel at (x, y) of a mark `size` pixels wide belongs to its white sign.
using MarkSign = bool (*)(int x, int y, int size);

// The exclamation mark: the stroke from a fifth to three fifths down, the dot at four fifths.
bool ExclamationSign(int x, int y, int size) {
    const bool middle = 2 * x + 2 >= size - 1 && 2 * x <= size;
    const bool stroke = middle && y >= size / 5 && y < size * 3 / 5;
    const bool dot = middle && y >= size * 3 / 4 && y < size * 3 / 4 + (size + 7) / 8;
    return stroke || dot;
}

// The pause: two bars from a quarter to three quarters down, each an eighth wide, an eighth
// either side of the middle.
bool PauseSign(int x, int y, int size) {
    const int bar = (size + 7) / 8;
    const bool tall = y >= size / 4 && y < size * 3 / 4;
    const bool left = x >= size / 2 - 2 * bar && x < size / 2 - bar;
    const bool right = x >= size / 2 + bar && x < size / 2 + 2 * bar;
    return tall && (left || right);
}

// A mark drawn into a square of `size` pixels at (left, top): pixel centres within the disc
// take its colour, those on its edge and in its sign white.
void DrawMark(Picture& picture, int left, int top, int size, std::uint32_t colour, MarkSign sign) {
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - radius;
            const double dy = y + 0.5 - radius;
            const double distance2 = dx * dx + dy * dy;
            if (distance2 > radius * radius)
                continue;
            const bool edge = distance2 > (radius - 1) * (radius - 1);
            picture[static_cast<std::size_t>((top + y) * PictureSize + left + x)] =
                edge || sign(x, y, size) ? Light : colour;
        }
}

Picture MarkPicture(std::uint32_t colour, MarkSign sign) {
    Picture picture{};
    picture.fill(Clear);
    DrawMark(picture, 0, 0, PictureSize, colour, sign);
    return picture;
}

} // namespace

Picture TrayPicture(int image) {
    Picture picture{};
    FillTile(picture, image == 1 ? 1 : 0);
    if (image == FailedTrayImage)
        DrawMark(picture, 6, 6, 10, Red, ExclamationSign);
    return picture;
}

Picture FailureMarkPicture() {
    return MarkPicture(Red, ExclamationSign);
}

Picture HeldMarkPicture() {
    return MarkPicture(Amber, PauseSign);
}

namespace {

TrayState TrayStateOfRun(bool running, std::int32_t tick, std::string_view threadStatus,
                         std::int64_t files, const JobOutcomes& outcomes) {
    if (running)
        return {tick % 2 != 0 ? 1 : 0, RunningText(threadStatus, files)};
    if (std::string failure = LastFailureText(outcomes); !failure.empty())
        return {FailedTrayImage, failure};
    return {0, std::string(TrayToolTip)};
}

} // namespace

TrayState TrayStateOf(bool running, std::int32_t tick, std::string_view threadStatus,
                      std::int64_t files, const JobOutcomes& outcomes, int heldJobs, bool paused) {
    TrayState state = TrayStateOfRun(running, tick, threadStatus, files, outcomes);
    state.ToolTip = TrayToolTipText(state.ToolTip, paused, heldJobs);
    return state;
}

} // namespace varnholt::ui_model
