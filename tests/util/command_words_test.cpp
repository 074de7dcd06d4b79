// SPDX-License-Identifier: GPL-3.0-or-later
// A command line of a settings file, split into words as a shell splits them, and nothing more.

#include "util/command_words.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

// nullopt stands for a line that cannot be split: an open quote, a final backslash, or no word at
// all. Inside double quotes a backslash escapes only " and \, so \n stays two characters; inside
// single quotes backslashes and $ stay as written.
TEST(CommandWords, SplitsAsAShellSplitsWordsAndExpandsNothing) {
    using Words = std::vector<std::string>;
    const struct {
        const char* Name;
        const char* Line;
        std::optional<Words> Split;
    } cases[] = {
        {"blanks and tabs part words", "  notify-send\t-u  critical ",
         Words{"notify-send", "-u", "critical"}},
        {"single quotes keep all", "a 'b  $HOME \\\" c'", Words{"a", "b  $HOME \\\" c"}},
        {"double quotes keep blanks", "a \"b 'c' \\\" \\\\ \\n\"", Words{"a", "b 'c' \" \\ \\n"}},
        {"backslash keeps the next character", "a\\ b c\\\\d", Words{"a b", "c\\d"}},
        {"quotes join a word", "x'y'\"z\"", Words{"xyz"}},
        {"an empty word in quotes", "a ''", Words{"a", ""}},
        {"nothing is expanded", "echo $(touch x) `y` *",
         Words{"echo", "$(touch", "x)", "`y`", "*"}},
        {"quote left open", "a 'b", std::nullopt},
        {"double quote left open", "a \"b", std::nullopt},
        {"backslash at the end", "a\\", std::nullopt},
        {"no word", "  \t", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandWords(c.Line), c.Split) << c.Name;
}

} // namespace
} // namespace varnholt
