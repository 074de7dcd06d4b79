#include "platform/app_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace varnholt::platform {
namespace {

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : Name(name) {
        if (const char* old = std::getenv(name))
            Old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (Old)
            ::setenv(Name, Old->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    const char* Name;
    std::optional<std::string> Old;
};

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
