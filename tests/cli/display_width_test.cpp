// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal columns of texts: what the job list aligns by and the progress line elides by.

#include "cli/display_width.h"
#include "cli/json_line.h"
#include "cli/progress_display.h"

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

// The live line never ends inside a character, however narrow the terminal, and tells the
// rate and, where a dry run planned the bytes, how far the run is.
TEST(DisplayWidth, ProgressLineFitsItsColumnsBetweenCharacters) {
    ProgressCounters counters;
    counters.FileCount = 12;
    counters.CopiedFiles = 3;
    counters.CopiedBytes = 3 * 1024 * 1024;
    const std::string path = "/\xE5\x86\x99\xE7\x9C\x9F/\xC3\xA5r/a"; // "/写真/år/a"
    const struct {
        const char* Name;
        std::int64_t Planned;
        std::size_t Columns;
        std::vector<std::string> Shown;
    } cases[] = {
        {"wide", 12 * 1024 * 1024, 200, {", 1.5 MiB/s, 25%  " + path}},
        {"nothing planned", 0, 200, {", 1.5 MiB/s  " + path}},
        {"done beyond the plan", 1024, 200, {", 100%  "}},
        {"the path's end", 0, 78, {"  ...", "r/a"}},
    };
    for (const auto& c : cases) {
        const std::string line = ProgressLine(counters, path, 2.0, c.Planned, c.Columns);
        for (const std::string& part : c.Shown)
            EXPECT_NE(line.find(part), std::string::npos) << c.Name << ": " << line;
        EXPECT_LE(DisplayWidth(line), c.Columns) << c.Name;
    }
    // At every width: no wider, and valid UTF-8 throughout (no byte of it escaped as one that
    // belongs to no character).
    for (std::size_t columns = 0; columns < 140; ++columns) {
        const std::string line = ProgressLine(counters, path, 2.0, 0, columns);
        EXPECT_LE(DisplayWidth(line), columns);
        EXPECT_EQ(JsonString(line).find("\\udc"), std::string::npos) << columns << ": " << line;
    }
    EXPECT_EQ(FirstColumns("a\xE5\x86\x99"
                           "b",
                           2),
              "a");
    EXPECT_EQ(FirstColumns("a\xE5\x86\x99"
                           "b",
                           3),
              "a\xE5\x86\x99");
    EXPECT_EQ(FirstColumns("e\xCC\x81x", 1), "e\xCC\x81") << "the mark goes with its letter";
}

} // namespace
} // namespace varnholt::cli
