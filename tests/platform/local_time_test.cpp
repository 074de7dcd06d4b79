// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/local_time.h"

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace varnholt::platform {
namespace {

// Each case is checked both ways: encoding the calendar fields must give exactly the day count,
// and decoding that count must give back the same fields. Day 0 is 30 December 1899 and the time
// of day is the fraction, so 1 January 1900 is 2.0 and 18:00 adds 0.75.
TEST(LocalTime, CalendarFieldsAndDaysSinceTheEpochMatch) {
    struct Case {
        CalendarTime Time;
        double Value;
    };
    // The -1.25 case is day -1 at 06:00, with the sign covering both parts, and not the point 0.75
    // days before the epoch.
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},       {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{2024, 12, 11, 18, 0, 0, 0}, 45637.75}, {{2024, 2, 29, 12, 0, 0, 0}, 45351.5},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25}, // before the epoch the fraction still counts forward
    };
    for (const Case& c : cases) {
        double value = -99;
        ASSERT_TRUE(EncodeDateTime(c.Time, value));
        EXPECT_DOUBLE_EQ(value, c.Value);
        EXPECT_EQ(DecodeDateTime(c.Value), c.Time);
    }
}

// Each entry breaks one rule: 29 February in a non-leap year, month 13, 31 April, hour 24, minute
// 60, and year 0.
TEST(LocalTime, ImpossibleCalendarFieldsAreRefused) {
    const CalendarTime cases[] = {{2023, 2, 29},    {2024, 13, 1},       {2024, 4, 31},
                                  {2024, 1, 1, 24}, {2024, 1, 1, 0, 60}, {0, 1, 1}};
    for (const CalendarTime& time : cases) {
        double value = 0;
        EXPECT_FALSE(EncodeDateTime(time, value)) << time.Year << "-" << time.Month;
    }
}

TEST(LocalTime, DecodingRoundsToTheMillisecondAndCarriesIntoTheNextDay) {
    // This lies a tenth of a millisecond before day 1 ends, and rounding carries it to midnight,
    // so the result is 31 December 1899 at 00:00 rather than 30 December at 23:59:59.999.
    double almostMidnight = 1.0 - 0.0001 / MillisecondsPerDay;
    EXPECT_EQ(DecodeDateTime(almostMidnight), (CalendarTime{1899, 12, 31}));
    double value = 0;
    ASSERT_TRUE(EncodeDateTime({2024, 12, 11, 19, 53, 2, 789}, value));
    EXPECT_EQ(DecodeDateTime(value).Millisecond, 789);
}

TEST(LocalTime, NowLiesInThisCentury) {
    // The bounds are the day counts of the dates in the comments.
    double now = NowLocal();
    EXPECT_GT(now, 36526.0); // 1 January 2000
    EXPECT_LT(now, 73051.0); // 1 January 2100
}

#ifndef _WIN32
TEST(LocalTime, PosixLocaleGivesFourDigitYears) {
    // LC_ALL is restored before any check runs, so later tests see the process environment
    // unchanged.
    std::optional<std::string> old;
    if (const char* value = std::getenv("LC_ALL"))
        old = value;
    ::setenv("LC_ALL", "C", 1);
    DateTimeFormats formats = RegionalDateTimeFormats();
    if (old)
        ::setenv("LC_ALL", old->c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    EXPECT_EQ(formats.ShortDate, "%m/%d/%Y");
    EXPECT_EQ(formats.LongTime, "%H:%M:%S");
}

// A run's time shows on the wall clock of its own date: a summer run in summer time.
TEST(LocalTime, AUtcMomentTakesTheZoneRulesOfItsOwnDate) {
    // The TZ rule is Central European time with summer time from the last Sunday of March to the
    // last Sunday of October, and tzset makes it take effect.
    std::optional<std::string> old;
    if (const char* value = std::getenv("TZ"))
        old = value;
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    // Both instants are noon UTC, so winter shows 13:00 (UTC+1) and summer 14:00 (UTC+2), and
    // turning 14:00 in summer back must give the same second.
    const CalendarTime winter = LocalOfUtc({1768478400, 0}); // 15 Jan, 12:00 UTC
    const CalendarTime summer = LocalOfUtc({1784116800, 0}); // 15 Jul, 12:00 UTC
    const UtcTime summerBack = UtcOfLocal({2026, 7, 15, 14, 0, 0, 0});
    if (old)
        ::setenv("TZ", old->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(winter, (CalendarTime{2026, 1, 15, 13, 0, 0, 0}));
    EXPECT_EQ(summer, (CalendarTime{2026, 7, 15, 14, 0, 0, 0}));
    EXPECT_EQ(summerBack, (UtcTime{1784116800, 0}));
}
#endif

} // namespace
} // namespace varnholt::platform
