// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/free_space.h"
#include "platform/machine_identity.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
    // Tests running beside this one write to the same disk: the two readings agree to within
    // what they may have written meanwhile.
    const auto available = static_cast<std::int64_t>(std::filesystem::space(temp.Path()).available);
    EXPECT_LT(std::abs(bytes - available), std::int64_t{256} << 20) << bytes << " vs " << available;
    EXPECT_TRUE(platform::FreeSpace(temp / "missing", bytes));
}

} // namespace
} // namespace varnholt::test
