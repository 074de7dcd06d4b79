// SPDX-License-Identifier: GPL-3.0-or-later
// The small pictures every view draws: the tray icon's blink images differ only in the middle
// square, the failed image carries the red mark, and the failure mark is a disc.

#include "ui_model/tray_pixels.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

std::uint32_t At(const Picture& picture, int x, int y) {
    return picture[static_cast<std::size_t>(y * PictureSize + x)];
}

constexpr std::uint32_t White = 0xFFFFFFFF;
constexpr std::uint32_t Green = 0xFF00A000;
constexpr std::uint32_t Red = 0xFFC81E1E;

// The blink must be seen in a tray of 16 pixels: the two images differ in most of them.
TEST(TrayPixels, TheBlinkImagesDifferInMostOfTheirPixels) {
    const Picture hollow = TrayPicture(0);
    const Picture running = TrayPicture(1);
    int differing = 0;
    for (std::size_t i = 0; i < hollow.size(); ++i)
        differing += hollow[i] != running[i] ? 1 : 0;
    EXPECT_GE(differing, PictureSize * PictureSize / 2);
    // Image 0: green with white strokes and a hollow square; image 1 its negative, the square
    // filled.
    EXPECT_EQ(At(hollow, 7, 7), Green);
    EXPECT_EQ(At(hollow, 7, 2), White);
    EXPECT_EQ(At(hollow, 2, 8), White);
    EXPECT_EQ(At(hollow, 3, 3), Green);
    EXPECT_EQ(At(running, 7, 7), Green);
    EXPECT_EQ(At(running, 7, 2), Green);
    EXPECT_EQ(At(running, 3, 3), White);
    // Both keep the rim, and every pixel is opaque.
    EXPECT_EQ(At(hollow, 0, 0), At(running, 0, 0));
    for (const Picture& picture : {hollow, running})
        for (std::uint32_t pixel : picture)
            EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST(TrayPixels, TheFailedImageCarriesTheRedMarkInItsCorner) {
    const Picture failed = TrayPicture(FailedTrayImage);
    const Picture plain = TrayPicture(0);
    EXPECT_EQ(At(failed, 0, 0), At(plain, 0, 0));
    EXPECT_EQ(At(failed, 12, 14), Red);
    // The mark's stroke is white on the red.
    EXPECT_EQ(At(failed, 10, 9), White);
}

TEST(TrayPixels, TheFailureMarkIsARedDiscWithAWhiteMark) {
    const Picture mark = FailureMarkPicture();
    const struct {
        int X;
        int Y;
        std::uint32_t Colour;
    } cases[] = {
        {0, 0, 0u},     {15, 15, 0u}, {3, 8, Red},   {7, 5, White},
        {8, 12, White}, {7, 10, Red}, {8, 0, White},
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(mark, c.X, c.Y), c.Colour) << c.X << "," << c.Y;
}

TEST(TrayPixels, TheHeldMarkIsAnAmberDiscWithTwoWhiteBars) {
    const Picture mark = HeldMarkPicture();
    const std::uint32_t amber = 0xFFE09A12;
    const struct {
        int X;
        int Y;
        std::uint32_t Colour;
    } cases[] = {
        {0, 0, 0u},      {15, 15, 0u},  {8, 0, White}, {4, 8, White},  {5, 4, White},
        {11, 11, White}, {7, 8, amber}, {8, 8, amber}, {4, 12, amber}, {3, 8, amber},
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(mark, c.X, c.Y), c.Colour) << c.X << "," << c.Y;
}

} // namespace
} // namespace varnholt::ui_model
