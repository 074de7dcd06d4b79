// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/target_capabilities.h"

#include "support/temp_folder.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "support/under_wine.h"
#endif

#include <string>

namespace varnholt::test {
namespace {

using platform::ProbeEarlyTime;
using platform::ProbeOddTime;
using platform::TargetCapabilities;
using platform::UtcTime;

constexpr std::int64_t Second = 1000000000;
constexpr UtcTime Jan1st1980{315532800, 0};

UtcTime Plus(UtcTime time, std::int64_t ns) {
    std::int64_t total = time.Nanoseconds + ns;
    std::int64_t seconds = total / Second - (total % Second < 0 ? 1 : 0);
    return {time.Seconds + seconds, static_cast<std::int32_t>(total - seconds * Second)};
}

TEST(TargetCapabilitiesTest, TheTimesAFileSystemGaveBackTellItsStepDirectionAndEarliestTime) {
    const struct {
        const char* Name;
        UtcTime OddKept;
        std::optional<UtcTime> EarlyKept;
        std::int64_t Step;
        bool RoundsUp;
        std::optional<UtcTime> Earliest;
    } cases[] = {
        {"ext4, tmpfs, btrfs", ProbeOddTime, ProbeEarlyTime, 1, false, {}},
        {"NTFS", Plus(ProbeOddTime, -89), Plus(ProbeEarlyTime, -89), 100, false, {}},
        {"microseconds", Plus(ProbeOddTime, -789), Plus(ProbeEarlyTime, -789), 1000, false, {}},
        {"exFAT", Plus(ProbeOddTime, -3456789), Jan1st1980, 10000000, false, Jan1st1980},
        {"SFTP",
         Plus(ProbeOddTime, -123456789),
         Plus(ProbeEarlyTime, -123456789),
         Second,
         false,
         {}},
        {"FAT on Linux", Plus(ProbeOddTime, -Second - 123456789), Jan1st1980, 2 * Second, false,
         Jan1st1980},
        {"FAT on Windows", Plus(ProbeOddTime, Second - 123456789), Jan1st1980, 2 * Second, true,
         Jan1st1980},
        {"an early time refused", ProbeOddTime, std::nullopt, 1, false, {}},
        {"no times kept", {1700000000, 0}, UtcTime{1700000000, 0}, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TargetCapabilities found;
        platform::ReadTimeProbe(c.OddKept, c.EarlyKept, found);
        EXPECT_EQ(found.TimeStepNs, c.Step);
        EXPECT_EQ(found.TimesRoundUp, c.RoundsUp);
        EXPECT_EQ(found.EarliestTime, c.Earliest);
    }
}

// What a copy sets, the folder of the tests keeps, as every user and without a trace of the
// probe: the platform's own file systems (and wine's view of one) keep everything but the
// letter case on Windows and the nanoseconds finer than Windows' step.
TEST(TargetCapabilitiesTest, TheTestsOwnFileSystemKeepsWhatACopySetsAndTheProbeLeavesNothing) {
    TempFolder temp;
    stdfs::create_directories(temp / "target");
    std::string found = RunUnprivileged(temp.Path(), [&] {
        TargetCapabilities caps;
        std::error_code error =
            platform::ProbeTargetCapabilities(temp / "target/.~varnholt.probe.tmp", caps);
        return error.message() + "|" + std::to_string(caps.KeptAttributes) + "|" +
               std::to_string(caps.TimeStepNs) + "|" + (caps.TimesRoundUp ? "up" : "down") + "|" +
               (caps.EarliestTime ? "earliest" : "any time") + "|" +
               (caps.IgnoresCase ? "any case" : "exact case") + "|" +
               std::to_string(caps.LargestFile);
    });
#ifdef _WIN32
    // Wine shows every file with the archive bit, as many NAS shares do: it keeps all but that
    // one (and "normal", which says that no other bit is set).
    const std::string kept = UnderWine() ? std::to_string(~0xA0) : "-1";
    const std::string expected =
        std::error_code().message() + "|" + kept + "|100|down|any time|any case|0";
#else
    const std::string expected =
        std::error_code().message() + "|" + std::to_string(07777) + "|1|down|any time|exact case|0";
#endif
    EXPECT_EQ(found, expected);
    EXPECT_EQ(TreeOf(temp.Path()), (std::set<std::string>{"target/"}));
}

TEST(TargetCapabilitiesTest, AProbeFileInTheWayIsAnErrorAndLeavesItAsItWas) {
    TempFolder temp;
    WriteFile(temp / ".~varnholt.probe.tmp", "someone's");
    TargetCapabilities caps;
    caps.IgnoresCase = true;
    EXPECT_TRUE(platform::ProbeTargetCapabilities(temp / ".~varnholt.probe.tmp", caps));
    EXPECT_EQ(caps.TimeStepNs, TargetCapabilities{}.TimeStepNs);
    EXPECT_FALSE(caps.IgnoresCase);
    EXPECT_EQ(ReadFile(temp / ".~varnholt.probe.tmp"), "someone's");
}

} // namespace
} // namespace varnholt::test
