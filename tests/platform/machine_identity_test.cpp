#include "platform/free_space.h"
#include "platform/machine_identity.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace varnholt::test {
namespace {

TEST(MachineIdentityTest, NamesThisMachineAndItsUser) {
    EXPECT_FALSE(platform::MachineName().empty());
    EXPECT_FALSE(platform::UserName().empty());
#ifndef _WIN32
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(platform::MachineName(), host);
    if (::getuid() == 0) {
        EXPECT_EQ(platform::UserName(), "root");
    }
#endif
}

TEST(FreeSpaceTest, TellsTheRoomLeftAndFailsForAFolderNotThere) {
    TempFolder temp;
    std::int64_t bytes = -1;
    ASSERT_EQ(platform::FreeSpace(temp.Path(), bytes), std::error_code());
    EXPECT_EQ(static_cast<std::uintmax_t>(bytes), std::filesystem::space(temp.Path()).available);
    EXPECT_TRUE(platform::FreeSpace(temp / "missing", bytes));
}

} // namespace
} // namespace varnholt::test
