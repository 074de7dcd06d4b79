// SPDX-License-Identifier: GPL-3.0-or-later
// The priority digit: how a press moves it, and that its digit reads on every level's colour.

#include "ui_model/priority.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// Each case starts from a digit and one press: Left lowers the digit by one, Right raises it, any
// other button leaves it, and neither end moves past 1 or 6, as {1, Left, 1} and {6, Right, 6}
// show.
TEST(Priority, APressMovesOneLevelAndStopsAtBothEnds) {
    const struct {
        int Digit;
        PressedButton Button;
        int Next;
    } cases[] = {
        {5, PressedButton::Left, 4},  {1, PressedButton::Left, 1},  {5, PressedButton::Right, 6},
        {6, PressedButton::Right, 6}, {3, PressedButton::Other, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPriorityDigit(c.Digit, c.Button), c.Next) << c.Digit;
    // The digit the view starts on maps to the lowest thread priority.
    EXPECT_EQ(PriorityLevelOf(StartPriorityDigit).Priority, platform::ThreadPriority::Lowest);
    // Digits out of range are clamped: 0 reads as level 1 and 9 as level 6.
    EXPECT_EQ(PriorityLevelOf(0).Digit, 1);
    EXPECT_EQ(PriorityLevelOf(9).Digit, 6);
}

TEST(Priority, TheDigitReadsOnEveryLevelsColour) {
    for (int digit = 1; digit <= 6; ++digit) {
        const Rgb colour = PriorityLevelOf(digit).Colour;
        // 4.5 is the floor asked of every level's pair of text and fill.
        EXPECT_GE(ContrastRatio(ReadableTextOn(colour), colour), 4.5) << digit;
    }
    // Levels 6 and 4 take white text and level 3 black; black against white gives the full ratio
    // of 21.
    EXPECT_EQ(ReadableTextOn(PriorityLevelOf(6).Colour), White);
    EXPECT_EQ(ReadableTextOn(PriorityLevelOf(4).Colour), White);
    EXPECT_EQ(ReadableTextOn(PriorityLevelOf(3).Colour), Black);
    EXPECT_DOUBLE_EQ(ContrastRatio(Black, White), 21.0);
}

} // namespace
} // namespace varnholt::ui_model
