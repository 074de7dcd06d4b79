// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's date-time: days since 30 December 1899 on the local wall clock, the time of
// day as the fraction. Its arithmetic needs no OS and stays inline here; the clock and the
// user's regional formats come from the body for this OS.

#include <cmath>
#include <cstdint>
#include <string>

namespace varnholt::platform {

struct CalendarTime {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
    bool operator==(const CalendarTime&) const = default;
};

inline constexpr std::int64_t MillisecondsPerDay = 86400000;

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

inline constexpr std::int64_t DateTimeEpochDays = DaysFromCivil(1899, 12, 30);

constexpr int DaysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The date-time of calendar fields; false when they name no moment (month 13, 30 February,
// hour 24, a year outside 1 to 9999).
inline bool EncodeDateTime(const CalendarTime& time, double& value) {
    if (time.Year < 1 || time.Year > 9999 || time.Month < 1 || time.Month > 12 || time.Day < 1 ||
        time.Day > DaysInMonth(time.Year, time.Month) || time.Hour < 0 || time.Hour > 23 ||
        time.Minute < 0 || time.Minute > 59 || time.Second < 0 || time.Second > 59 ||
        time.Millisecond < 0 || time.Millisecond > 999)
        return false;
    double date =
        static_cast<double>(DaysFromCivil(time.Year, time.Month, time.Day) - DateTimeEpochDays);
    double clock = static_cast<double>(((time.Hour * 60 + time.Minute) * 60 + time.Second) * 1000 +
                                       time.Millisecond) /
                   static_cast<double>(MillisecondsPerDay);
    // Before the epoch the fraction still counts forward from midnight of the (negative) day.
    value = date >= 0 ? date + clock : date - clock;
    return true;
}

// The calendar fields of a date-time, rounded to the millisecond.
inline CalendarTime DecodeDateTime(double value) {
    double whole = std::trunc(value);
    std::int64_t days = static_cast<std::int64_t>(whole);
    std::int64_t ms = std::llround(std::fabs(value - whole) * MillisecondsPerDay);
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        days += value < 0 ? -1 : 1;
    }
    std::int64_t z = days + DateTimeEpochDays + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t dayOfEra = z - era * 146097;
    std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    CalendarTime time;
    time.Day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    time.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    time.Year = static_cast<int>(yearOfEra + era * 400 + (time.Month <= 2 ? 1 : 0));
    time.Hour = static_cast<int>(ms / 3600000);
    time.Minute = static_cast<int>(ms / 60000 % 60);
    time.Second = static_cast<int>(ms / 1000 % 60);
    time.Millisecond = static_cast<int>(ms % 1000);
    return time;
}

struct UtcTime;

// The moment that the local wall clock shows as `time` (seconds; milliseconds dropped), by
// the time zone's rules at that date. A time that a change to summer time skips counts as the
// moment the clock jumped past; one that the change back shows twice counts as the first.
UtcTime UtcOfLocal(const CalendarTime& time);
// The local wall clock's reading at the moment, to the second.
CalendarTime LocalOfUtc(const UtcTime& time);

// Now on the local wall clock, to the millisecond. Not monotonic: it follows the clock when
// the user or the time service sets it.
double NowLocal();

// The user's regional short-date and long-time formats, as strftime-style texts limited to
// the conversions %d %e %m %Y %H %k %I %l %M %S %p and literal characters. Years always have
// four digits, whatever the locale says (%y becomes %Y). A format the locale gives in another
// form falls back to the ISO one ("%Y-%m-%d", "%H:%M:%S").
struct DateTimeFormats {
    std::string ShortDate;
    std::string LongTime;
    std::string AmText = "AM";
    std::string PmText = "PM";
    bool operator==(const DateTimeFormats&) const = default;
};

// On POSIX: the formats of the LC_TIME category of the environment (LC_ALL, LC_TIME, LANG),
// read afresh at each call, without changing the process's own locale. On Windows: the
// user's short-date and long-time formats of his regional settings, read afresh at each call.
DateTimeFormats RegionalDateTimeFormats();

} // namespace varnholt::platform
