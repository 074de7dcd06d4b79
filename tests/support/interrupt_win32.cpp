// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/interrupt.h"

#include "platform/win32_text.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

BOOL WINAPI Quiet(DWORD) {
    return TRUE;
}

} // namespace

bool RanInOwnConsole() {
    DWORD process = 0;
    if (::GetConsoleProcessList(&process, 1) != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ChildProcess child(
        {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
        ChildProcess::Console::Own);
    EXPECT_EQ(child.Wait(), 0) << child.Output();
    if (child.Output().find("[  SKIPPED ] 1 test") != std::string::npos)
        [&] { GTEST_SKIP() << child.Output(); }();
    else
        EXPECT_NE(child.Output().find("[  PASSED  ] 1 test"), std::string::npos) << child.Output();
    return true;
}

// The program takes every console event alike. A request to end from the session (close,
// log-off, shutdown) cannot be sent, and wine hands a Ctrl+Break to no process of a console:
// both kinds are a Ctrl+C here.
void SendInterrupt(InterruptKind) {
    ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
}

void StandBehindInterrupt(InterruptKind) {
    ::SetConsoleCtrlHandler(Quiet, TRUE);
}

void StopStandingBehindInterrupt(InterruptKind) {
    ::SetConsoleCtrlHandler(Quiet, FALSE);
}

} // namespace varnholt::test
