#pragma once

// Runs varnholt-cli's commands in-process and keeps what they printed, with the job file and
// the single-instance lock in a temporary folder of their own.

#include "cli/cli.h"
#include "support/temp_folder.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// A fixture whose job file and runtime folder live in its temporary folder.
class CliJobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name))
                Saved.emplace_back(name, value);
        ::setenv("XDG_CONFIG_HOME", (Temp / "config").c_str(), 1);
        stdfs::create_directories(Temp / "runtime");
        ::setenv("XDG_RUNTIME_DIR", (Temp / "runtime").c_str(), 1);
        ResetProgress("");
        SyncProgress.RunLog.Clear();
        SyncProgress.SyncAbort = false;
        SyncProgress.WaitAbort = false;
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_RUNTIME_DIR");
        for (const auto& [name, value] : Saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        SyncProgress.SyncAbort = false;
    }

    std::string JobFolder() const { return Temp / "config/zan/Varnholt"; }
    std::string JobFile() const { return JobFolder() + "/backups.csv"; }

    TempFolder Temp;

private:
    std::vector<std::pair<std::string, std::string>> Saved;
};

} // namespace varnholt::test
