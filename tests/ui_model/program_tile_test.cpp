#include "ui_model/program_tile.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::ui_model {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ProgramTileTest, EveryRectLiesOnTheGrid) {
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
    std::vector<TileRect> hollow = TileRects(0);
    std::vector<TileRect> filled = TileRects(1);
    ASSERT_EQ(hollow.size(), filled.size() + 1);
    EXPECT_EQ(hollow.back().Colour, hollow[1].Colour) << "the hollow shows the field";
    EXPECT_NE(filled.back().Colour, filled[1].Colour) << "the square is filled";
}

TEST(ProgramTileTest, SvgHoldsTheRectsOfImageZero) {
    std::string svg = TileSvg();
    EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ")) << svg;
    EXPECT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos) << svg;
    EXPECT_EQ(Count(svg, "<rect "), TileRects(0).size()) << svg;
    EXPECT_NE(svg.find("<rect x=\"6.5\" y=\"6.5\" width=\"3\" height=\"3\" fill=\"#00a000\"/>"),
              std::string::npos)
        << svg;
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << svg;
}

} // namespace
} // namespace varnholt::ui_model
