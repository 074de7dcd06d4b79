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
