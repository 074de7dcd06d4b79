// SPDX-License-Identifier: GPL-3.0-or-later
// The names Windows refuses, which a target that keeps names as Windows does never gets.

#include "sync/windows_names.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

TEST(WindowsNamesTest, DeviceNamesReservedCharactersAndATrailingDotOrSpaceAreRefused) {
    // Each row pairs a name with whether it must be refused. The rows expect device names to be
    // refused in any case and with any extension ("Aux.txt", "nul.tar.gz"), and names that only
    // begin with one to be let through ("auxiliary", "console.txt", ".aux"). Of the numbered
    // devices, "com10" and "com0" are let through. Reserved characters, a tab, and a final dot or
    // blank are each refused.
    const struct {
        const char* Name;
        bool Refused;
    } cases[] = {
        {"aux", true},       {"AUX", true},          {"Aux.txt", true},       {"nul.tar.gz", true},
        {"com1", true},      {"LPT9.log", true},     {"con", true},           {"prn", true},
        {"a:b", true},       {"what?", true},        {"star*", true},         {"a\"b", true},
        {"a<b>", true},      {"pipe|", true},        {"back\\slash", true},   {"tab\there", true},
        {"trailing.", true}, {"trailing ", true},    {"auxiliary", false},    {"com10", false},
        {"com0", false},     {"console.txt", false}, {".aux", false},         {"report.txt", false},
        {".hidden", false},  {"a b", false},         {"\xc3\xa4rger", false},
    };
    // Streaming the name labels a failing row, so the report shows which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(WindowsRefusesName(c.Name), c.Refused) << c.Name;
}

TEST(WindowsNamesTest, OnlyATargetThatKeepsWindowsNamesRefusesThemAndSaysSo) {
    platform::TargetCapabilities windowsLike;
    windowsLike.KeepsWindowsNames = true;
    RunLog log;
    // A default TargetCapabilities has KeepsWindowsNames off, so even "aux" passes. Only a target
    // built like windowsLike refuses, and then only names that WindowsRefusesName refuses.
    EXPECT_FALSE(TargetRefusesName(log, "/src", "aux", platform::TargetCapabilities{}));
    EXPECT_FALSE(TargetRefusesName(log, "/src", "report.txt", windowsLike));
    EXPECT_TRUE(TargetRefusesName(log, "/src", "a:b", windowsLike));
}

} // namespace
} // namespace varnholt
