// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program's --help text, from which its manual page is made: every switch it names
// is one the program takes.

#include "ui_model/start_up.h"
#include "ui_model/window_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace varnholt::ui_model {
namespace {

TEST(DesktopUsageText, HelpSwitches) {
    const struct {
        const char* Argument;
        bool Matches;
    } switches[] = {{"-h", true},      {"--help", true}, {"-help", false},
                    {"--HELP", false}, {"help", false},  {"", false}};
    for (const auto& s : switches)
        EXPECT_EQ(IsHelpSwitch(s.Argument), s.Matches) << s.Argument;
}

TEST(DesktopUsageText, EverySwitchItNamesIsTaken) {
    // An item: two blanks, its switches apart by ", ", then two blanks or the line's end.
    std::istringstream text{std::string(UsageText)};
    int named = 0;
    for (std::string line; std::getline(text, line);) {
        if (!line.starts_with("  ") || line.starts_with("   "))
            continue;
        std::string term = line.substr(2, line.find("  ", 2) - 2);
        for (std::size_t start = 0; start <= term.size(); ++named) {
            std::size_t end = std::min(term.find(", ", start), term.size());
            std::string argument = term.substr(start, end - start);
            EXPECT_TRUE(IsAutostartSwitch(argument) || IsHelpSwitch(argument)) << argument;
            start = end + 2;
        }
    }
    EXPECT_EQ(named, 4) << UsageText;
}

} // namespace
} // namespace varnholt::ui_model
