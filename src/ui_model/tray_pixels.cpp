#include "ui_model/tray_pixels.h"

#include "ui_model/window_texts.h"

namespace varnholt::ui_model {
namespace {

constexpr std::uint32_t Clear = 0x00000000;
constexpr std::uint32_t Rim = 0xFF008000;
constexpr std::uint32_t Green = 0xFF00A000;
constexpr std::uint32_t Light = 0xFFFFFFFF;
constexpr std::uint32_t Red = 0xFFC81E1E;

void Fill(Picture& picture, int left, int top, int width, int height, std::uint32_t colour) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            picture[static_cast<std::size_t>(y * PictureSize + x)] = colour;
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
    Fill(picture, 0, 0, 16, 16, Rim);
    Fill(picture, 1, 1, 14, 14, Green);
    // The four strokes from the middle of each edge to the square.
    Fill(picture, 7, 1, 2, 4, Light);
    Fill(picture, 7, 11, 2, 4, Light);
    Fill(picture, 1, 7, 4, 2, Light);
    Fill(picture, 11, 7, 4, 2, Light);
    Fill(picture, 5, 5, 6, 6, Light);
    if (image != 1)
        Fill(picture, 6, 6, 4, 4, Green);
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

} // namespace varnholt::ui_model
