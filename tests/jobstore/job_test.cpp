// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace varnholt::test {
namespace {

TEST(JobTest, RecordReadsAsAJobWithEmptyFieldsEmpty) {
    JobRecord record;
    record[JobField::ID] = 4;
    record[JobField::Status] = std::string("R");
    // An empty text set in the record reads back as "", not as a missing value.
    record[JobField::Mode] = std::string("");
    record[JobField::Interval] = -2;
    record[JobField::Source] = std::string("/s/");
    record[JobField::LastUpdate] = 45000.25;
    record[JobField::Log] = std::string("a\r\n");
    Job job = JobOf(record);
    EXPECT_EQ(job.ID, 4);
    EXPECT_EQ(job.Status, "R");
    EXPECT_EQ(job.Mode, "") << "an empty text is not an empty field";
    EXPECT_EQ(job.Interval, -2);
    EXPECT_EQ(job.Source, "/s/");
    // Target was never set in the record, so the job has no Target.
    EXPECT_EQ(job.Target, std::nullopt);
    EXPECT_EQ(job.LastUpdate, 45000.25);
    EXPECT_EQ(job.Log, "a\r\n");

    // An empty record leaves every optional member empty. Log is a plain string, so it reads as
    // "".
    Job empty = JobOf(JobRecord{});
    EXPECT_FALSE(empty.ID || empty.Status || empty.Mode || empty.Interval || empty.Source ||
                 empty.Target || empty.LastUpdate);
    EXPECT_EQ(empty.Log, "");
}

TEST(JobTest, DueTestAtItsBoundaries) {
    const double now = 45446.5; // 3 June 2024, noon
    const double hour = 1.0 / 24;
    // Each lambda steps to the next representable double above or below a value, so each boundary
    // case misses the limit by the smallest possible step.
    auto after = [](double value) { return std::nextafter(value, HUGE_VAL); };
    auto before = [](double value) { return std::nextafter(value, -HUGE_VAL); };
    const std::int32_t maxInterval = std::numeric_limits<std::int32_t>::max();
    const std::int32_t minInterval = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* Name;
        std::optional<double> LastUpdate;
        std::optional<std::int32_t> Interval;
        bool Due;
    } cases[] = {
        {"never ran", std::nullopt, 7, true},
        {"never ran, no interval", std::nullopt, std::nullopt, true},
        {"73 hours ahead", now + 73 * hour, 1, true},
        {"71 hours ahead", now + 71 * hour, 1, false},
        {"exactly 72 hours ahead", now + 3.0, 1, false},
        {"just over 72 hours ahead", after(now + 3.0), 1, true},
        {"just over 72 hours ahead, whatever the interval", after(now + 3.0), maxInterval, true},
        {"one day interval, ran 23 hours ago", now - 23 * hour, 1, false},
        {"one day interval, ran 25 hours ago", now - 25 * hour, 1, true},
        {"one day interval, ran exactly a day ago", now - 1.0, 1, false},
        {"one day interval, ran just over a day ago", before(now - 1.0), 1, true},
        {"seven day interval, ran 6 days ago", now - 6.0, 7, false},
        {"zero interval, ran at this very moment", now, 0, false},
        {"zero interval, ran just before", before(now), 0, true},
        {"no interval counts as zero", before(now), std::nullopt, true},
        {"negative interval, ran half a day ahead", now + 0.5, -1, true},
        {"negative interval, ran exactly a day ahead", now + 1.0, -1, false},
        // Interval x 24 hours goes beyond 32 bits from 89478486 days on: it must not wrap.
        {"largest interval whose hours fit in 32 bits", now - 1.0, 89478485, false},
        {"one day more, ran a day ago", now - 1.0, 89478486, false},
        {"one day more, ran exactly 72 hours ahead", now + 3.0, 89478486, false},
        {"178956971 days, ran 9 hours ago", now - 9 * hour, 178956971, false},
        {"178956971 days, ran just over that long ago", before(now - 178956971.0), 178956971, true},
        {"the highest interval, ran half a day ahead", now + 0.5, maxInterval, false},
        {"the highest interval, ran just over that long ago", before(now - maxInterval),
         maxInterval, true},
        {"the lowest interval, ran at this very moment", now, minInterval, true},
    };
    // Each case sets only LastUpdate and Interval on a default Job.
    for (const auto& c : cases) {
        Job job;
        job.LastUpdate = c.LastUpdate;
        job.Interval = c.Interval;
        EXPECT_EQ(IsJobDue(job, now), c.Due) << c.Name;
    }
}

} // namespace
} // namespace varnholt::test
