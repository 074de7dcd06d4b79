// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the engine's suites share: a fixture that starts every test from a clean progress
// record in a fresh temporary folder, and small makers of the entries that plain file writes
// cannot produce (links, FIFOs, sockets, exact times).

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/temp_folder.h"
#include "sync/copies_in_flight.h"
#include "sync/run_log.h"
#include "sync/sync_action.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include "support/unprivileged.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace varnholt::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ClearProgress();
        platform::ClearFaults();
    }

    TempFolder Temp;
};

// For a fault that counts its calls across files (the second file's creation fails): the run
// copies one file at a time, so that the count meets the files in walk order, not in the order
// in which copies in flight happen to reach the disk.
class OneCopyAtATime {
public:
    OneCopyAtATime() : Before(DefaultTransfers.exchange(1)) {}
    ~OneCopyAtATime() { DefaultTransfers = Before; }
    OneCopyAtATime(const OneCopyAtATime&) = delete;
    OneCopyAtATime& operator=(const OneCopyAtATime&) = delete;

private:
    int Before;
};

// Names the cases of a parameterised test by their Name field.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.Name;
    }
};

// A path below a folder; '/' in the relative part stands for the platform's separator.
inline std::string Below(const std::string& folder, std::string_view relative) {
    std::string path = folder + platform::PathSeparator;
    for (char c : relative)
        path += c == '/' ? platform::PathSeparator : c;
    return path;
}

// The run log without the lines that name the run's deletions: what a test of the other lines
// compares whole.
inline std::string LogBesideDeletions() {
    return WithoutDeletions(SyncProgress.RunLog.Get());
}

// A run's outcome as one text, so that a child process running as another user can hand it
// back and the test can compare it whole: with every line of the log, or with the lines that
// name deletions left out.
inline std::string WholeOutcome(bool result) {
    return std::string(result ? "true" : "false") + "|" + SyncProgress.RunLog.Get();
}
inline std::string Outcome(bool result) {
    return std::string(result ? "true" : "false") + "|" + LogBesideDeletions();
}

// The start of a reason line, up to the system's words for why, which differ between systems.
inline std::string ReasonPrefix(const std::string& what, const std::string& path) {
    return "cannot " + what + " " + path + ": ";
}

// A whole reason line for an error of the generic (POSIX) numbering.
inline std::string ReasonLine(const std::string& what, const std::string& path, std::errc error) {
    return ReasonPrefix(what, path) + ReasonText(std::make_error_code(error)) + "\r\n";
}

// A content of the given size whose bytes depend on their position and on the seed, so
// that a misplaced or missing chunk shows.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) & 0xFF);
    return content;
}

// The steps a run tells, each as one line: its kind, its path below the target folder Top and
// its figures, so that a dry run's steps and a run's compare line by line.
struct StepRecord {
    std::string Top;
    std::vector<std::string> Steps;

    SyncOptions Options(bool dry) {
        return {[this](const SyncAction& action) {
                    Steps.push_back(std::to_string(static_cast<int>(action.Kind)) + " " +
                                    platform::PathToText(action.Path.starts_with(Top)
                                                             ? action.Path.substr(Top.size())
                                                             : action.Path) +
                                    " " + std::to_string(action.Bytes) + " " +
                                    std::to_string(action.Files) + " " +
                                    std::to_string(action.Folders));
                },
                dry};
    }
};

// The first step in which a dry run and the run that followed it differ, or "".
inline std::string FirstStepApart(const StepRecord& planned, const StepRecord& taken) {
    for (std::size_t i = 0; i < std::max(planned.Steps.size(), taken.Steps.size()); ++i) {
        std::string told = i < planned.Steps.size() ? planned.Steps[i] : "nothing";
        std::string done = i < taken.Steps.size() ? taken.Steps[i] : "nothing";
        if (told != done)
            return "step " + std::to_string(i) + ": the dry run told " + told + ", the run took " +
                   done;
    }
    return "";
}

// Seconds since the epoch of a local wall-clock time.
inline std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(::mktime(&local));
}

inline std::string CurrentDirectory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

#ifndef _WIN32
// Links, entries without data and permission bits: what a POSIX file system has and the
// Windows suite leaves to the Windows rules of the platform tests.
inline void MakeLink(const std::string& pointsTo, const std::string& link) {
    if (::symlink(pointsTo.c_str(), link.c_str()) != 0)
        throw std::runtime_error("cannot link " + link);
}

inline void MakeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make FIFO " + path);
}

// A bound socket leaves its entry behind once closed.
inline void MakeSocket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        throw std::runtime_error("cannot make socket " + path);
    path.copy(address.sun_path, path.size());
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::close(fd);
    if (bound != 0)
        throw std::runtime_error("cannot bind socket " + path);
}

inline void ChangeMode(const std::string& path, unsigned mode) {
    if (::chmod(path.c_str(), mode) != 0)
        throw std::runtime_error("cannot change mode of " + path);
}

#endif

} // namespace varnholt::test
