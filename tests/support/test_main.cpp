// SPDX-License-Identifier: GPL-3.0-or-later
// The test program's entry: GoogleTest, unless a test started the program as a child in one
// of the roles of child_process.h.

#include "support/child_process.h"
#include "sync/copies_in_flight.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    int status = 0;
    if (varnholt::test::RunChildRole(argc, argv, status))
        return status;
    // The engine's suites run once with the copies in flight the target's kind chooses, and
    // again with as many as this says (1: one copy at a time).
    if (const char* transfers = std::getenv("VARNHOLT_TEST_TRANSFERS"))
        varnholt::DefaultTransfers = std::atoi(transfers);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
