#include "ui_model/tray_pixels.h"

#include "ui_model/program_tile.h"
#include "ui_model/window_texts.h"

namespace varnholt::ui_model {
namespace {

constexpr std::uint32_t Clear = 0x00000000;
constexpr std::uint32_t Light = 0xFFFFFFFF;
constexpr std::uint32_t Red = 0xFFC81E1E;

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

// The failure mark drawn into a square of `size` pixels at (left, top): pixel centres within
// the disc are red, those on its edge white, and the mark's stroke and dot white.
void DrawFailureMark(Picture& picture, int left, int top, int size) {
    const double radius = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - radius;
            const double dy = y + 0.5 - radius;
            const double distance2 = dx * dx + dy * dy;
            if (distance2 > radius * radius)
                continue;
            const bool edge = distance2 > (radius - 1) * (radius - 1);
            // The stroke from a fifth to three fifths down, the dot at four fifths.
            const bool middle = 2 * x + 2 >= size - 1 && 2 * x <= size;
            const bool stroke = middle && y >= size / 5 && y < size * 3 / 5;
            const bool dot = middle && y >= size * 3 / 4 && y < size * 3 / 4 + (size + 7) / 8;
            picture[static_cast<std::size_t>((top + y) * PictureSize + left + x)] =
                edge || stroke || dot ? Light : Red;
        }
}

} // namespace

Picture TrayPicture(int image) {
    Picture picture{};
    FillTile(picture, image == 1 ? 1 : 0);
    if (image == FailedTrayImage)
        DrawFailureMark(picture, 6, 6, 10);
    return picture;
}

Picture FailureMarkPicture() {
    Picture picture{};
    picture.fill(Clear);
    DrawFailureMark(picture, 0, 0, 16);
    return picture;
}

TrayState TrayStateOf(bool running, std::int32_t tick, std::string_view threadStatus,
                      std::int64_t files, const JobOutcomes& outcomes) {
    if (running)
        return {tick % 2 != 0 ? 1 : 0, RunningText(threadStatus, files)};
    if (std::string failure = LastFailureText(outcomes); !failure.empty())
        return {FailedTrayImage, failure};
    return {0, std::string(TrayToolTip)};
}

} // namespace varnholt::ui_model
