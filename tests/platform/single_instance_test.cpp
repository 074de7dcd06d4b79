// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/single_instance.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnholt::test {
namespace {

// Each test gets its own lock file in a temporary folder and its own lock prefix. SetUp sets the
// prefix and TearDown puts the previous one back, so later tests see what was there before.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { OldPrefix = platform::OverrideInstanceLockPrefix(Prefix); }
    void TearDown() override { platform::OverrideInstanceLockPrefix(OldPrefix); }

    // TryAcquire returns an error, which must be empty. Whether the lock was got comes back
    // through held.
    bool Acquire(platform::SingleInstanceLock& lock) {
        bool held = false;
        EXPECT_FALSE(lock.TryAcquire(LockFile, held));
        return held;
    }

    // Temp must stay declared first, because LockFile and Prefix are built from it in declaration
    // order.
    TempFolder Temp;
    const std::string LockFile = Temp / "instance.lock";
    // The mutex of this test alone (Windows), never the one of a running Varnholt.
    const std::string Prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";

private:
    std::string OldPrefix;
};

// The first lock lives in an optional so it can be destroyed mid-test. Once it is gone, the second
// object takes the lock, even though the file itself is still there.
TEST_F(SingleInstanceTest, TheLockFileIsMadeAndASecondLockIsNotHeldUntilTheFirstGoes) {
    std::optional<platform::SingleInstanceLock> first;
    first.emplace();
    EXPECT_TRUE(Acquire(*first));
    EXPECT_TRUE(first->Held());
    EXPECT_EQ(first->Path(), LockFile);
    EXPECT_TRUE(stdfs::is_regular_file(LockFile));

    platform::SingleInstanceLock second;
    EXPECT_FALSE(Acquire(second));
    EXPECT_FALSE(second.Held());
    first.reset();
    EXPECT_TRUE(Acquire(second)) << "a lock file left behind holds nothing by itself";
}

TEST_F(SingleInstanceTest, ALockFileInAMissingFolderIsAnError) {
    platform::SingleInstanceLock lock;
    // held starts true, so the check shows that a failed attempt sets it to false.
    bool held = true;
    EXPECT_TRUE(lock.TryAcquire(Temp / "missing/instance.lock", held));
    EXPECT_FALSE(held);
    EXPECT_FALSE(lock.Held());
}

} // namespace
} // namespace varnholt::test
