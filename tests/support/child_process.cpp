// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include "cli/cli.h"
#include "jobstore/instance_lock.h"
#include "platform/app_data.h"
#include "platform/single_instance.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <thread>

namespace varnholt::test {

bool ChildProcess::ReadLine(std::string& line) {
    for (;;) {
        std::size_t end = Text.find('\n', Next);
        if (end != std::string::npos) {
            line = Text.substr(Next, end - Next);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Next = end + 1;
            return true;
        }
        if (!Fill())
            return false;
    }
}

namespace {

// Takes the desktop program's lock (the mutex of Windows under the prefix) or the scheduler's
// lock of the job file in the application-data folder, says whether it holds it, and keeps it
// until the release file appears.
int HoldLock(bool scheduler, const std::string& prefix, const std::string& appData,
             const std::string& releaseFile) {
    platform::OverrideInstanceLockPrefix(prefix);
    platform::OverrideAppDataFolder(appData);
    platform::SingleInstanceLock lock;
    platform::FileLock turn;
    bool held = false;
    std::error_code error =
        scheduler ? TakeSchedulerLock(turn, held) : TakeInstanceLock(lock, held);
    std::printf("%s\n", error ? "error" : held ? "held" : "not held");
    std::fflush(stdout);
    while (!std::filesystem::exists(std::filesystem::path(releaseFile)))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}

// Runs a varnholt-cli command as another process would, on the job file in the
// application-data folder.
int RunCli(const std::string& prefix, const std::string& appData,
           const std::vector<std::string>& args) {
    platform::OverrideInstanceLockPrefix(prefix);
    platform::OverrideAppDataFolder(appData);
    return cli::RunCli(args, cli::Streams{std::cout, std::cout, false});
}

} // namespace

bool RunChildRole(int argc, char** argv, int& status) {
    if (argc == 5 && (std::string_view(argv[1]) == HoldInstanceLockRole ||
                      std::string_view(argv[1]) == HoldSchedulerLockRole)) {
        status =
            HoldLock(std::string_view(argv[1]) == HoldSchedulerLockRole, argv[2], argv[3], argv[4]);
        return true;
    }
    if (argc >= 4 && std::string_view(argv[1]) == RunCliRole) {
        status = RunCli(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
        return true;
    }
    return false;
}

} // namespace varnholt::test
