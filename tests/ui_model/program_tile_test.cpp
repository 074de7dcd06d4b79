// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/program_tile.h"

#include <gtest/gtest.h>

#include <vector>

namespace varnholt::ui_model {
namespace {

TEST(ProgramTileTest, EveryRectLiesOnTheGrid) {
    // Both images must keep every rect on the grid: positive size, and Left + Width may reach
    // TileUnits but not pass it.
    for (int index : {0, 1})
        for (const TileRect& rect : TileRects(index)) {
            EXPECT_GE(rect.Left, 0);
            EXPECT_GE(rect.Top, 0);
            EXPECT_GT(rect.Width, 0);
            EXPECT_GT(rect.Height, 0);
            EXPECT_LE(rect.Left + rect.Width, TileUnits);
            EXPECT_LE(rect.Top + rect.Height, TileUnits);
        }
}

TEST(ProgramTileTest, OnlyImageZeroHasAHollowCentre) {
    // Image 0 holds exactly one rect more than image 1, its last; that rect takes the colour of
    // rect 1, while image 1's last rect differs from rect 1.
    std::vector<TileRect> hollow = TileRects(0);
    std::vector<TileRect> filled = TileRects(1);
    ASSERT_EQ(hollow.size(), filled.size() + 1);
    EXPECT_EQ(hollow.back().Colour, hollow[1].Colour) << "the hollow shows the field";
    EXPECT_NE(filled.back().Colour, filled[1].Colour) << "the square is filled";
}

} // namespace
} // namespace varnholt::ui_model
