// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "platform/terminal.h"

#include <clocale>
#include <iostream>

int main(int argc, char** argv) {
    // Taking the locale from the environment makes the C library's locale-dependent calls follow
    // the user's settings.
    std::setlocale(LC_ALL, "");
    varnholt::platform::ShowOutputAsUtf8();
    // The program's own name in argv[0] is left out, so RunCli sees only the words after it.
    std::vector<std::string> args(argv + 1, argv + argc);
    varnholt::cli::Streams streams{std::cout, std::cerr,
                                   varnholt::platform::StandardErrorIsTerminal(), &std::cin,
                                   varnholt::platform::InputAndOutputAreTerminal()};
    return varnholt::cli::RunCli(args, streams);
}
