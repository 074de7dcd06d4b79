// SPDX-License-Identifier: GPL-3.0-or-later
// POSIX body of the local clock and the regional date and time formats. Only generic POSIX
// code belongs here.

#include "platform/local_time.h"

#include "platform/file_system.h"

#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace varnholt::platform {
namespace {

// Expands the composite conversions of a locale's format into the plain ones the job store
// understands; false when a conversion has no plain form.
bool AdaptFormat(const std::string& format, const std::string& timeAmPm, std::string& adapted,
                 int depth = 0) {
    adapted.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            adapted += c;
            continue;
        }
        if (++i >= format.size())
            return false;
        c = format[i];
        // GNU flags and the E and O modifiers change only padding or numerals.
        while ((c == '-' || c == '_' || c == '0' || c == 'E' || c == 'O') && i + 1 < format.size())
            c = format[++i];
        std::string part;
        switch (c) {
        case 'd':
        case 'e':
        case 'm':
        case 'Y':
        case 'H':
        case 'k':
        case 'I':
        case 'l':
        case 'M':
        case 'S':
        case 'p':
            adapted += '%';
            adapted += c;
            break;
        case 'y': // four-digit years, so that no date is read in the wrong century
            adapted += "%Y";
            break;
        case 'P':
            adapted += "%p";
            break;
        case 'D':
            adapted += "%m/%d/%Y";
            break;
        case 'F':
            adapted += "%Y-%m-%d";
            break;
        case 'T':
            adapted += "%H:%M:%S";
            break;
        case 'R':
            adapted += "%H:%M";
            break;
        case 'r':
            if (depth > 0 || timeAmPm.empty() || !AdaptFormat(timeAmPm, "", part, depth + 1))
                part = "%I:%M:%S %p";
            adapted += part;
            break;
        case 'n':
        case 't':
            adapted += ' ';
            break;
        case '%':
            adapted += "%%";
            break;
        default:
            return false;
        }
    }
    return !adapted.empty();
}

// The local wall clock's fields at the second.
CalendarTime LocalCalendarTime(time_t seconds) {
    struct tm local {};
    ::localtime_r(&seconds, &local);
    CalendarTime time;
    time.Year = local.tm_year + 1900;
    time.Month = local.tm_mon + 1;
    time.Day = local.tm_mday;
    time.Hour = local.tm_hour;
    time.Minute = local.tm_min;
    time.Second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second stays in its minute
    return time;
}

} // namespace

UtcTime UtcOfLocal(const CalendarTime& time) {
    struct tm local {};
    local.tm_year = time.Year - 1900;
    local.tm_mon = time.Month - 1;
    local.tm_mday = time.Day;
    local.tm_hour = time.Hour;
    local.tm_min = time.Minute;
    local.tm_sec = time.Second;
    local.tm_isdst = -1; // the zone's rules decide, not the caller
    return {static_cast<std::int64_t>(::mktime(&local)), 0};
}

CalendarTime LocalOfUtc(const UtcTime& time) {
    const auto seconds = static_cast<time_t>(time.Seconds);
    return LocalCalendarTime(seconds);
}

double NowLocal() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    CalendarTime time = LocalCalendarTime(now.tv_sec);
    time.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
    double value = 0;
    EncodeDateTime(time, value);
    return value;
}

DateTimeFormats RegionalDateTimeFormats() {
    locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) // the environment names a locale not installed
        locale = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    DateTimeFormats formats{"%Y-%m-%d", "%H:%M:%S"};
    if (locale == static_cast<locale_t>(0))
        return formats;
    std::string timeAmPm = ::nl_langinfo_l(T_FMT_AMPM, locale);
    std::string adapted;
    if (AdaptFormat(::nl_langinfo_l(D_FMT, locale), timeAmPm, adapted))
        formats.ShortDate = adapted;
    if (AdaptFormat(::nl_langinfo_l(T_FMT, locale), timeAmPm, adapted))
        formats.LongTime = adapted;
    std::string am = ::nl_langinfo_l(AM_STR, locale);
    std::string pm = ::nl_langinfo_l(PM_STR, locale);
    if (!am.empty() && !pm.empty()) {
        formats.AmText = am;
        formats.PmText = pm;
    }
    ::freelocale(locale);
    return formats;
}

} // namespace varnholt::platform
