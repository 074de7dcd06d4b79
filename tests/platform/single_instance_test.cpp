#include "platform/single_instance.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varnholt::test {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { OldPrefix = platform::OverrideInstanceLockPrefix(Prefix); }
    void TearDown() override { platform::OverrideInstanceLockPrefix(OldPrefix); }

    bool Acquire(platform::SingleInstanceLock& lock) {
        bool held = false;
        EXPECT_FALSE(lock.TryAcquire(platform::InstanceLockName, held));
        return held;
    }

    TempFolder Temp;
    // The lock of this test alone, never the one of a running Varnholt.
    const std::string Prefix = "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-";

private:
    std::string OldPrefix;
};

TEST_F(SingleInstanceTest, ALockHeldByAnotherProcessIsNotHeldHereUntilItsHolderLetsGo) {
    const std::string release = Temp / "release";
    std::optional<ChildProcess> holder;
    holder.emplace(std::vector<std::string>{HoldInstanceLockRole, Prefix, release});
    std::string line;
    ASSERT_TRUE(holder->ReadLine(line));
    ASSERT_EQ(line, "held");

    platform::SingleInstanceLock lock;
    EXPECT_FALSE(Acquire(lock));
    EXPECT_FALSE(lock.Held());

    WriteFile(release, "");
    EXPECT_EQ(holder->Wait(), 0) << holder->Output();
    holder.reset();
    EXPECT_TRUE(Acquire(lock));
    EXPECT_TRUE(lock.Held());
}

TEST_F(SingleInstanceTest, ASecondLockOfTheSameProcessIsNotHeldEither) {
    platform::SingleInstanceLock first;
    platform::SingleInstanceLock second;
    EXPECT_TRUE(Acquire(first));
    EXPECT_FALSE(Acquire(second));
}

} // namespace
} // namespace varnholt::test
