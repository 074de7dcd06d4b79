// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window opens and what it keeps of itself: the place rule over made-up screens, the
// settings file on real files, and the colours that must read on any palette.

#include "support/temp_folder.h"
#include "ui_model/colour.h"
#include "ui_model/text_scale.h"
#include "ui_model/window_place.h"
#include "ui_model/window_settings.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// Two screens side by side; the first has a panel of 40 pixels along its top.
const std::vector<ScreenRect> Screens{{0, 40, 1280, 760}, {1280, 0, 1024, 768}};
constexpr FrameMargins Frame{4, 30, 4, 4};

struct PlaceCase {
    const char* Name;
    std::optional<WindowPlace> Remembered;
    std::size_t Opening;
    WindowPlace Expected;
};

TEST(WindowPlaceRule, TheFrameLiesOnOneScreenWithItsTitleBarInReach) {
    const PlaceCase cases[] = {
        {"first start: centred on the screen it opens on", std::nullopt, 0, {222, 160, 827, 486}},
        {"first start on the second screen", std::nullopt, 1, {1374, 124, 827, 486}},
        {"remembered place on a screen: kept",
         WindowPlace{100, 100, 600, 400, true},
         0,
         {100, 100, 600, 400, true}},
        {"remembered on the second screen: kept there",
         WindowPlace{1400, 50, 600, 400},
         0,
         {1400, 50, 600, 400}},
        {"title bar under the panel: moved down",
         WindowPlace{100, 0, 600, 400},
         0,
         {100, 40, 600, 400}},
        {"hanging over the right edge of the last screen: moved in",
         WindowPlace{2200, 100, 600, 400},
         0,
         {1696, 100, 600, 400}},
        {"larger than its screen: shrunk to it",
         WindowPlace{-300, -200, 3000, 2000},
         0,
         {0, 40, 1272, 726}},
        {"off every screen: not used", WindowPlace{5000, 5000, 600, 400}, 0, {222, 160, 827, 486}},
        {"above every screen: not used",
         WindowPlace{100, -900, 600, 400},
         1,
         {1374, 124, 827, 486}},
    };
    for (const PlaceCase& test : cases) {
        const WindowPlace place =
            PlaceWindow(test.Remembered, 827, 486, Frame, Screens, test.Opening);
        EXPECT_EQ(place, test.Expected) << test.Name << ": " << place.Left << "," << place.Top
                                        << " " << place.Width << "x" << place.Height;
    }
}

TEST(WindowPlaceRule, AtTwiceTheScaleTheFirstSizeShrinksToTheScreen) {
    // 1280 x 800 at scale 2 is 640 x 400 to the window.
    const WindowPlace place = PlaceWindow(std::nullopt, 827, 486, Frame, {{0, 0, 640, 400}}, 0);
    EXPECT_EQ(place, (WindowPlace{0, 0, 632, 366}));
}

TEST(WindowSettingsFile, WhatIsWrittenIsReadBackAndDamageIsLeftOut) {
    test::TempFolder folder;
    const std::string path = folder / "window.ini";
    const WindowSettings settings{{60, 200, 200}, WindowPlace{-8, 20, 900, 500, true}};
    ASSERT_FALSE(WriteWindowSettings(path, settings));
    EXPECT_EQ(ReadWindowSettings(path), settings);
    EXPECT_EQ(ReadWindowSettings(folder / "missing.ini"), WindowSettings{});

    // As the Qt view's earlier versions wrote it; a place with one value damaged is not used.
    test::WriteFile(path, "[Grid]\r\nColumnWidths=55, 229, 229\r\n\r\n[Window]\r\nLeft=10\r\n"
                          "Top=x\r\nWidth=800\r\nHeight=400\r\n");
    EXPECT_EQ(ReadWindowSettings(path), (WindowSettings{{55, 229, 229}, std::nullopt}));
    test::WriteFile(path, "[Grid]\nColumnWidths=55, 0, 229\n[Window]\nLeft=1\nTop=2\nWidth=3\n"
                          "Height=4\n");
    EXPECT_EQ(ReadWindowSettings(path), (WindowSettings{{}, WindowPlace{1, 2, 3, 4, false}}));
}

TEST(TextScale, SizesGrowAndShrinkWithTheText) {
    EXPECT_EQ(ScaledToText(193, LayoutTextPixels), 193);
    EXPECT_EQ(ScaledToText(193, 22), 386);
    EXPECT_EQ(ScaledToText(55, 13), 65);
    EXPECT_EQ(ScaledToText(1, 5), 1);
}

TEST(Colours, APreferredColourIsKeptWhereItReadsAndMovedWhereItDoesNot) {
    const Rgb shadow{160, 160, 160};
    const Rgb blue{0, 0, 255};
    const Rgb dark{30, 30, 32};
    EXPECT_EQ(ReadableOn(blue, White), blue);
    for (Rgb background : {White, dark, Rgb{45, 45, 48}, Rgb{255, 255, 225}})
        for (Rgb preferred : {shadow, blue, Black, White})
            EXPECT_GE(ContrastRatio(ReadableOn(preferred, background), background), 4.5);
    EXPECT_NE(ReadableOn(blue, dark), White); // still a blue, only lighter
}

} // namespace
} // namespace varnholt::ui_model
