// The test program's entry: GoogleTest, unless a test started the program as a child in one
// of the roles of child_process.h.

#include "support/child_process.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    int status = 0;
    if (varnholt::test::RunChildRole(argc, argv, status))
        return status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
