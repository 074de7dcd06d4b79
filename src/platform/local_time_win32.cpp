// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the local clock and the regional date and time formats: the user's own
// settings of the control panel.

#include "platform/local_time.h"

#include "platform/file_system.h"
#include "platform/locale_picture.h"
#include "platform/win32_io.h"
#include "platform/win32_text.h"

namespace varnholt::platform {
namespace {

// Reads the local clock and the user's regional date and time formats through the Windows locale
// and time zone calls. UtcOfLocal and LocalOfUtc convert between calendar fields and UTC through
// SYSTEMTIME and FILETIME under the active time zone, and give a default value when a call fails.
// NowLocal encodes the local clock through EncodeDateTime. RegionalDateTimeFormats starts from
// ISO-style defaults and takes each user picture only when AdaptLocalePicture can express it.
// UserLocaleText asks for the length first, then fills a buffer of that size, giving empty text on
// either failure.
std::string UserLocaleText(LCTYPE item) {
    int size = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    size = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text.data(), size);
    if (size <= 0)
        return {};
    text.resize(static_cast<std::size_t>(size) - 1); // the count holds the terminator
    return Narrow(text);
}

CalendarTime CalendarOf(const SYSTEMTIME& system) {
    CalendarTime time;
    time.Year = system.wYear;
    time.Month = system.wMonth;
    time.Day = system.wDay;
    time.Hour = system.wHour;
    time.Minute = system.wMinute;
    time.Second = system.wSecond;
    time.Millisecond = system.wMilliseconds;
    return time;
}

} // namespace

UtcTime UtcOfLocal(const CalendarTime& time) {
    // Milliseconds stay zero, so a fraction of a second in `time` does not reach the result.
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(time.Year);
    local.wMonth = static_cast<WORD>(time.Month);
    local.wDay = static_cast<WORD>(time.Day);
    local.wHour = static_cast<WORD>(time.Hour);
    local.wMinute = static_cast<WORD>(time.Minute);
    local.wSecond = static_cast<WORD>(time.Second);
    SYSTEMTIME utc{};
    FILETIME file{};
    // A null time zone means the currently active one; if either conversion fails, the default
    // UtcTime is returned.
    if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
        !::SystemTimeToFileTime(&utc, &file))
        return {};
    return win32::ExactTimeOf(file);
}

CalendarTime LocalOfUtc(const UtcTime& time) {
    const FILETIME file = win32::FileTimeOf({time.Seconds, 0});
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    CalendarTime result;
    if (!::FileTimeToSystemTime(&file, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return result;
    result = CalendarOf(local);
    // The result carries whole seconds only, like the FILETIME built from `time.Seconds` above.
    result.Millisecond = 0;
    return result;
}

double NowLocal() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    double value = 0;
    EncodeDateTime(CalendarOf(now), value);
    return value;
}

DateTimeFormats RegionalDateTimeFormats() {
    DateTimeFormats formats{"%Y-%m-%d", "%H:%M:%S"};
    std::string adapted;
    // An unsupported picture, or empty text from a failed query, keeps the default; "M/d/yyyy"
    // becomes "%m/%e/%Y".
    if (AdaptLocalePicture(UserLocaleText(LOCALE_SSHORTDATE), adapted))
        formats.ShortDate = adapted;
    if (AdaptLocalePicture(UserLocaleText(LOCALE_STIMEFORMAT), adapted))
        formats.LongTime = adapted;
    std::string am = UserLocaleText(LOCALE_S1159);
    std::string pm = UserLocaleText(LOCALE_S2359);
    // Both texts are needed together, so a default AM is never paired with a user PM.
    if (!am.empty() && !pm.empty()) {
        formats.AmText = am;
        formats.PmText = pm;
    }
    return formats;
}

} // namespace varnholt::platform
