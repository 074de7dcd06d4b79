// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/date_time_text.h"
#include "platform/local_time.h"
#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

// Formats with the user's default locale, as a short date or as a time depending on the flag. A
// failed call returns 0 and yields an empty string.
std::string WindowsText(const SYSTEMTIME& time, bool date) {
    wchar_t text[128] = {};
    int length = date ? ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr,
                                          text, 128, nullptr)
                      : ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, nullptr, text, 128);
    return length > 0 ? platform::Narrow(text) : std::string();
}

// FormatDateTime with the regional formats must produce the same text that Windows writes for this
// moment, and ParseDateTime must read that text back to the identical day count.
TEST(LocalTimeWindows, TheJobFileWritesLastUpdateAsWindowsWritesItForTheUser) {
    // Two-digit days, months and hours in the afternoon: the forms where no padding differs.
    const platform::CalendarTime when{2024, 12, 11, 19, 53, 2, 0};
    // Zero-initialising leaves the day of the week and the milliseconds at 0, which matches the 0
    // in when.
    SYSTEMTIME system{};
    system.wYear = 2024;
    system.wMonth = 12;
    system.wDay = 11;
    system.wHour = 19;
    system.wMinute = 53;
    system.wSecond = 2;
    double value = 0;
    ASSERT_TRUE(platform::EncodeDateTime(when, value));
    const platform::DateTimeFormats formats = platform::RegionalDateTimeFormats();
    std::string expected = WindowsText(system, true) + " " + WindowsText(system, false);
    EXPECT_EQ(FormatDateTime(value, formats), expected)
        << formats.ShortDate << " " << formats.LongTime;
    double read = 0;
    EXPECT_TRUE(ParseDateTime(expected, formats, read)) << expected;
    EXPECT_EQ(read, value);
}

} // namespace
} // namespace varnholt::test
