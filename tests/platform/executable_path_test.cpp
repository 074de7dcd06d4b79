#include "platform/executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnholt::test {
namespace {

TEST(ExecutablePathTest, NamesTheRunningProgram) {
    platform::PathString path = platform::ExecutablePath();
    ASSERT_TRUE(std::filesystem::path(path).is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

} // namespace
} // namespace varnholt::test
