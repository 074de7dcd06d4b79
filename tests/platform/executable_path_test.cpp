// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace varnholt::test {
namespace {

// On Windows the file name of the test binary is checked. Elsewhere the path must lead to the same
// file as /proc/self/exe, the running program's own link.
TEST(ExecutablePathTest, NamesTheRunningProgram) {
    platform::PathString path = platform::ExecutablePath();
    ASSERT_TRUE(std::filesystem::path(path).is_absolute()) << path;
#ifdef _WIN32
    EXPECT_EQ(std::filesystem::path(path).filename(), "core_tests.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
#else
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
#endif
}

} // namespace
} // namespace varnholt::test
