// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal.h"
#include "support/interrupt.h"

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace varnholt::test {
namespace {

TEST(TerminalWin32Test, ConsoleShowsOutputAsUtf8) {
    // Only a console has a code page.
    if (RanInOwnConsole())
        return;
    if (::GetConsoleOutputCP() == 0)
        GTEST_SKIP() << "this console keeps no code page (wine's console without a display)";
    // From a console's usual code page, the one of a US-English Windows.
    ASSERT_TRUE(::SetConsoleOutputCP(437));
    platform::ShowOutputAsUtf8();
    EXPECT_EQ(::GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
}

} // namespace
} // namespace varnholt::test
