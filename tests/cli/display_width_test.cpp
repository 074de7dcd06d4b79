// Terminal columns of texts: what the job list aligns by and the progress line elides by.

#include "cli/display_width.h"

#include <gtest/gtest.h>

namespace varnholt::cli {
namespace {

TEST(DisplayWidth, CountsColumnsAsATerminalShowsThem) {
    const struct {
        const char* Name;
        std::string Text;
        std::size_t Columns;
    } cases[] = {
        {"ASCII", "/home/me/", 9},
        {"accented, composed", "/Fotos/Sm\xC3\xA5", 10},
        {"accented, decomposed (a and a combining ring)", "a\xCC\x8A", 1},
        {"Japanese: two columns each", "\xE5\x86\x99\xE7\x9C\x9F", 4},
        {"Hangul syllables", "\xEC\x82\xAC\xEC\xA7\x84", 4},
        {"fullwidth Latin", "\xEF\xBC\xA1", 2},
        {"an emoji outside the basic plane", "\xF0\x9F\x93\xB7", 2},
        {"a byte that begins no character",
         "a\xFF"
         "b",
         3},
        {"a character cut off at the end", "a\xE5\x86", 3},
        {"an overlong form", "\xC0\xAF", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayWidth(c.Text), c.Columns) << c.Name;
}

TEST(DisplayWidth, LastColumnsCutsBetweenCharacters) {
    const std::string photos = "/\xE5\x86\x99\xE7\x9C\x9F/a"; // "/写真/a": 7 columns
    const struct {
        std::string Text;
        std::size_t Columns;
        std::string Expected;
    } cases[] = {
        {"/home/me", 3, "/me"},
        {"/home/me", 20, "/home/me"},
        {photos, 7, photos},
        {photos, 6, "\xE5\x86\x99\xE7\x9C\x9F/a"},
        {photos, 5, "\xE7\x9C\x9F/a"}, // the first wide character would not fit whole
        {photos, 4, "\xE7\x9C\x9F/a"},
        {photos, 3, "/a"},
        {"xa\xCC\x8A"
         "b",
         1, "b"}, // the ring does not stand alone at the front
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        std::string tail = LastColumns(c.Text, c.Columns);
        EXPECT_EQ(tail, c.Expected) << c.Text << " in " << c.Columns;
        EXPECT_LE(DisplayWidth(tail), c.Columns);
    }
}

} // namespace
} // namespace varnholt::cli
