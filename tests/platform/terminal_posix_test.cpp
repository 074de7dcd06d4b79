// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a question can be put: standard input and output both on a terminal. The terminal is
// a real pseudo-terminal, put in their place for the moment of the call.

#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace varnholt::test {
namespace {

// While it lives, standard input and output are the given descriptors.
class StandardStreamsAs {
public:
    StandardStreamsAs(int in, int out)
        : SavedIn(::dup(STDIN_FILENO)), SavedOut(::dup(STDOUT_FILENO)) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
    }
    ~StandardStreamsAs() {
        ::dup2(SavedIn, STDIN_FILENO);
        ::dup2(SavedOut, STDOUT_FILENO);
        ::close(SavedIn);
        ::close(SavedOut);
    }
    StandardStreamsAs(const StandardStreamsAs&) = delete;
    StandardStreamsAs& operator=(const StandardStreamsAs&) = delete;

private:
    int SavedIn;
    int SavedOut;
};

TEST(TerminalPosixTest, AQuestionNeedsInputAndOutputOnATerminal) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    int null = ::open("/dev/null", O_RDWR);
    ASSERT_GE(terminal, 0);
    ASSERT_GE(null, 0);

    struct Row {
        int In;
        int Out;
        bool Asks;
    };
    const Row rows[] = {{terminal, terminal, true},
                        {null, terminal, false},
                        {terminal, null, false},
                        {null, null, false}};
    for (const Row& row : rows) {
        bool asks = false;
        {
            StandardStreamsAs streams(row.In, row.Out);
            asks = platform::InputAndOutputAreTerminal();
        }
        EXPECT_EQ(asks, row.Asks) << "input " << (row.In == terminal ? "terminal" : "null")
                                  << ", output " << (row.Out == terminal ? "terminal" : "null");
    }
    ::close(null);
    ::close(terminal);
    ::close(master);
}

} // namespace
} // namespace varnholt::test
