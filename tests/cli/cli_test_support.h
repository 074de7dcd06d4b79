#pragma once

// Runs varnholt-cli's commands in-process and keeps what they printed.

#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace varnholt::test {

struct CliResult {
    int Status = 0;
    std::string Out;
    std::string Err;
};

inline CliResult RunCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    int status = cli::RunCli(args, cli::Streams{out, err, false});
    return {status, out.str(), err.str()};
}

} // namespace varnholt::test
