// Windows body of the local clock and the regional date and time formats: the user's own
// settings of the control panel.

#include "platform/local_time.h"

#include "platform/locale_picture.h"
#include "platform/win32_text.h"

namespace varnholt::platform {
namespace {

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

double DateTimeOf(const SYSTEMTIME& local) {
    CalendarTime time;
    time.Year = local.wYear;
    time.Month = local.wMonth;
    time.Day = local.wDay;
    time.Hour = local.wHour;
    time.Minute = local.wMinute;
    time.Second = local.wSecond;
    time.Millisecond = local.wMilliseconds;
    double value = 0;
    EncodeDateTime(time, value);
    return value;
}

// 100-nanosecond ticks from 1 January 1601, the start of a FILETIME, to 1 January 1970.
constexpr std::int64_t UnixEpochTicks = 116444736000000000;
constexpr std::int64_t TicksPerSecond = 10000000;

} // namespace

double NowLocal() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return DateTimeOf(now);
}

double LocalDateTimeOf(std::int64_t utcSeconds) {
    const auto ticks = static_cast<std::uint64_t>(utcSeconds * TicksPerSecond + UnixEpochTicks);
    FILETIME file{};
    file.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // The time zone's rules of that date, not of today's: a summer run stays in summer time.
    if (!::FileTimeToSystemTime(&file, &utc) ||
        !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return 0;
    return DateTimeOf(local);
}

DateTimeFormats RegionalDateTimeFormats() {
    DateTimeFormats formats{"%Y-%m-%d", "%H:%M:%S"};
    std::string adapted;
    if (AdaptLocalePicture(UserLocaleText(LOCALE_SSHORTDATE), adapted))
        formats.ShortDate = adapted;
    if (AdaptLocalePicture(UserLocaleText(LOCALE_STIMEFORMAT), adapted))
        formats.LongTime = adapted;
    std::string am = UserLocaleText(LOCALE_S1159);
    std::string pm = UserLocaleText(LOCALE_S2359);
    if (!am.empty() && !pm.empty()) {
        formats.AmText = am;
        formats.PmText = pm;
    }
    return formats;
}

} // namespace varnholt::platform
