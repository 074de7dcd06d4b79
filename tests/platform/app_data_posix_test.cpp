// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/app_data.h"
#include "support/scoped_variable.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::platform {
namespace {

using test::ScopedVariable;

// Each case sets both variables for one check. A set, absolute XDG_CONFIG_HOME wins and loses its
// trailing separator. An unset (nullptr), empty or relative one falls back to HOME plus ".config",
// and a trailing separator on HOME does not double the slash.
TEST(AppData, FollowsXdgConfigHomeElseHomeDotConfig) {
    struct Case {
        const char* Name;
        const char* Config;
        const char* Home;
        std::string Folder;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", "/x/conf", "/home/u", "/x/conf"},
        {"trailing separator dropped", "/x/conf/", "/home/u", "/x/conf"},
        {"unset", nullptr, "/home/u", "/home/u/.config"},
        {"empty", "", "/home/u", "/home/u/.config"},
        {"relative is ignored", "conf", "/home/u/", "/home/u/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedVariable config("XDG_CONFIG_HOME", c.Config);
        ScopedVariable home("HOME", c.Home);
        EXPECT_EQ(AppDataFolder(), c.Folder);
    }
}

} // namespace
} // namespace varnholt::platform
