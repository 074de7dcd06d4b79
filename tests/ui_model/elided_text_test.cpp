// SPDX-License-Identifier: GPL-3.0-or-later
// The middle of a text that does not fit gives way: its start and its end stay whole
// characters, "…" between them.

#include "ui_model/elided_text.h"

#include <gtest/gtest.h>

namespace varnholt::ui_model {
namespace {

// One unit a character, "…" and "é" included.
int Characters(std::string_view text) {
    int count = 0;
    for (char byte : text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// A character of a wide script takes two units.
int Columns(std::string_view text) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            count += static_cast<unsigned char>(text[i]) >= 0xE3 ? 2 : 1;
    return count;
}

TEST(ElidedText, TheMiddleGivesWayAndTheEndsStay) {
    const struct {
        const char* Name;
        std::string Text;
        int Room;
        TextMeasure Measure;
        std::string Shown;
    } cases[] = {
        {"fits", "/mnt/nas/a.jpg", 14, Characters, "/mnt/nas/a.jpg"},
        {"one over", "/mnt/nas/ab.jpg", 14, Characters, "/mnt/na\u2026ab.jpg"},
        {"start keeps the odd one", "abcdefghij", 6, Characters, "abc\u2026ij"},
        {"even room", "abcdefghij", 7, Characters, "abc\u2026hij"},
        {"only the ellipsis", "abcdefghij", 1, Characters, "\u2026"},
        {"no room at all", "abcdefghij", 0, Characters, "\u2026"},
        {"whole characters", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 4, Characters,
         "\u00e9\u00e9\u2026\u00e9"},
        {"wide characters", "\u6587\u6587\u6587\u6587\u6587\u6587", 9, Columns,
         "\u6587\u6587\u2026\u6587\u6587"},
    };
    for (const auto& c : cases) {
        const std::string shown = ElideMiddle(c.Text, c.Room, c.Measure);
        EXPECT_EQ(shown, c.Shown) << c.Name;
        if (c.Room > 0) {
            EXPECT_LE(c.Measure(shown), c.Room) << c.Name;
        }
    }
}

} // namespace
} // namespace varnholt::ui_model
