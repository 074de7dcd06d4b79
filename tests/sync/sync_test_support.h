#pragma once

// What the engine's suites share: a fixture that starts every test from a clean progress
// record in a fresh temporary folder, and small makers of the entries that plain file writes
// cannot produce (links, FIFOs, sockets, exact times).

#include "platform/fault_injection.h"
#include "support/temp_folder.h"
#include "support/unprivileged.h"
#include "sync/sync_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varnholt::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetProgress("");
        SyncProgress.RunLog.Clear();
        SyncProgress.SyncAbort = false;
        platform::ClearFaults();
    }

    TempFolder Temp;
};

// Names the cases of a parameterised test by their Name field.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.Name;
    }
};

// A run's outcome as one text, so that a child process running as another user can hand it
// back and the test can compare it whole.
inline std::string Outcome(bool result) {
    return std::string(result ? "true" : "false") + "|" + SyncProgress.RunLog.Get();
}

// A content of the given size whose bytes depend on their position and on the seed, so
// that a misplaced or missing chunk shows.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>((i * 131 + seed * 7 + i / 4093) & 0xFF);
    return content;
}

inline void SetModifiedExactly(const std::string& path, std::int64_t seconds, long nanoseconds) {
    struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                {static_cast<time_t>(seconds), nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set time of " + path);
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

inline std::string CurrentDirectory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

} // namespace varnholt::test
