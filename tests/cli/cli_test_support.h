// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs varnholt-cli's commands in-process and keeps what they printed, with the job file and
// the single-instance lock in a temporary folder of their own.

#include "cli/cli.h"
#include "platform/single_instance.h"
#include "support/app_data_folder.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

// One command's outcome as a line of text, for results that come back from a child process.
inline std::string Encoded(const CliResult& result) {
    return std::to_string(result.Status) + "\x1F" + result.Out + "\x1F" + result.Err + "\x1E";
}

inline std::vector<CliResult> Decoded(const std::string& text) {
    std::vector<CliResult> results;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\x1E', at)) != std::string::npos; at = end + 1) {
        std::string one = text.substr(at, end - at);
        std::size_t first = one.find('\x1F');
        std::size_t second = one.find('\x1F', first + 1);
        results.push_back({std::stoi(one.substr(0, first)),
                           one.substr(first + 1, second - first - 1), one.substr(second + 1)});
    }
    return results;
}

// A fixture whose job file and single-instance lock are its own: the job file in its temporary
// folder, the lock beside it (and on Windows the mutex under a name of its own).
class CliJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        OldLockPrefix = platform::OverrideInstanceLockPrefix(
            "VarnholtTest-" + stdfs::path(Temp.Path()).filename().string() + "-");
        ClearProgress();
    }
    void TearDown() override {
        platform::OverrideInstanceLockPrefix(OldLockPrefix);
        SyncProgress.SyncAbort = false;
    }

    std::string JobFolder() const { return Temp / "config/zan/Varnholt"; }
    std::string JobFile() const { return Temp / "config/zan/Varnholt/backups.csv"; }

    TempFolder Temp;
    ScopedAppDataFolder AppData{Temp / "config"};

private:
    std::string OldLockPrefix;
};

} // namespace varnholt::test
