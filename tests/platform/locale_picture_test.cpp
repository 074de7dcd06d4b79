// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/locale_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::platform {
namespace {

// Each Windows picture must become the given strftime-style format. The format starts as "old", so
// a case passes only if AdaptLocalePicture replaces all of it. The cases cover quoted literals, a
// doubled quote standing for one quote, a literal percent sign written as "%%", and a quote left
// open running to the end of the picture.
TEST(LocalePicture, WindowsPicturesBecomeTheFormatsOfTheJobFile) {
    const struct {
        const char* Picture;
        const char* Format;
    } cases[] = {
        {"M/d/yyyy", "%m/%e/%Y"},
        {"dd.MM.yyyy", "%d.%m.%Y"},
        {"yyyy-MM-dd", "%Y-%m-%d"},
        {"d/M/yy", "%e/%m/%Y"}, // four-digit years whatever the picture says
        {"h:mm:ss tt", "%l:%M:%S %p"},
        {"HH:mm:ss", "%H:%M:%S"},
        {"H:mm:ss", "%k:%M:%S"},
        {"hh:mm:ss t", "%I:%M:%S %p"},
        {"tt h:mm:ss", "%p %l:%M:%S"},
        {"HH' h 'mm", "%H h %M"},
        {"H'h'mm'm'", "%kh%Mm"},
        {"HH:mm 'o''clock'", "%H:%M o'clock"},
        {"d''M", "%e'%m"},
        {"d '100%' M", "%e 100%% %m"},
        {"yyyy/MM/dd 'unclosed", "%Y/%m/%d unclosed"},
    };
    for (const auto& c : cases) {
        std::string format = "old";
        // The picture goes with each failure, so the failing case can be told from the others.
        EXPECT_TRUE(AdaptLocalePicture(c.Picture, format)) << c.Picture;
        EXPECT_EQ(format, c.Format) << c.Picture;
    }
}

// Any picture with a day or month name (ddd, dddd, MMM, MMMM) or an era (gg), and the empty
// picture, must make AdaptLocalePicture return false.
TEST(LocalePicture, PicturesWithNamesOrErasHaveNoFormat) {
    for (const char* picture :
         {"ddd d/M/yyyy", "dddd", "d MMM yyyy", "MMMM d", "gg yyyy/M/d", ""}) {
        std::string format;
        EXPECT_FALSE(AdaptLocalePicture(picture, format)) << picture;
    }
}

} // namespace
} // namespace varnholt::platform
