// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/date_time_text.h"

#include "jobstore/job_store_support.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

// These are the twelve-hour forms of the United States: the cases below write hour 0 as 12 AM and
// hour 19 as 7 PM.
const platform::DateTimeFormats UnitedStates{"%m/%d/%Y", "%l:%M:%S %p"};

// Only an exact midnight drops the time: one millisecond past midnight still writes 00:00:00. Year
// 987 is padded to four digits.
TEST(DateTimeText, WritesDateAndTimeUnlessMidnight) {
    struct Case {
        double Value;
        const platform::DateTimeFormats* Formats;
        std::string Text;
    };
    const Case cases[] = {
        {DateTimeOf(2024, 12, 11, 19, 53, 2), &DayMonthYear, "11.12.2024 19:53:02"},
        {DateTimeOf(2024, 12, 11, 19, 53, 2), &UnitedStates, "12/11/2024 7:53:02 PM"},
        {DateTimeOf(2024, 12, 11, 0, 30), &UnitedStates, "12/11/2024 12:30:00 AM"},
        {DateTimeOf(2024, 1, 2), &DayMonthYear, "02.01.2024"},
        {DateTimeOf(2024, 1, 2, 0, 0, 0, 1), &DayMonthYear, "02.01.2024 00:00:00"},
        {DateTimeOf(987, 1, 2, 3, 4, 5), &DayMonthYear, "02.01.0987 03:04:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.Value, *c.Formats), c.Text);
}

// Blanks around and between the parts are skipped, single-digit day and month are read, and pm
// matches in either case. ISO text is read under any formats, and a fraction becomes milliseconds.
// A month-first text under day-first formats is refused, as is anything after the time.
TEST(DateTimeText, ReadsRegionalAndIsoForms) {
    struct Case {
        std::string Text;
        const platform::DateTimeFormats* Formats;
        std::optional<double> Value;
    };
    const double evening = DateTimeOf(2024, 12, 11, 19, 53, 2);
    const Case cases[] = {
        {"11.12.2024 19:53:02", &DayMonthYear, evening},
        {" 11.12.2024  19:53:02 ", &DayMonthYear, evening},
        {"11.12.2024", &DayMonthYear, DateTimeOf(2024, 12, 11)},
        {"1.2.2024", &DayMonthYear, DateTimeOf(2024, 2, 1)},
        {"12/11/2024 7:53:02 pm", &UnitedStates, evening},
        {"12/11/2024 12:00:00 AM", &UnitedStates, DateTimeOf(2024, 12, 11)},
        {"2024-12-11 19:53:02", &DayMonthYear, evening},
        {"2024-12-11T19:53:02.250", &DayMonthYear, DateTimeOf(2024, 12, 11, 19, 53, 2, 250)},
        {"2024-12-11", &UnitedStates, DateTimeOf(2024, 12, 11)},
        {"12/11/2024 19:53:02", &DayMonthYear, std::nullopt},
        {"31.02.2024", &DayMonthYear, std::nullopt},
        {"11.12.2024 25:00:00", &DayMonthYear, std::nullopt},
        {"11.12.2024 19:53:02 x", &DayMonthYear, std::nullopt},
        {"yesterday", &DayMonthYear, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // value starts at -1, which no case expects.
        double value = -1;
        bool ok = ParseDateTime(c.Text, *c.Formats, value);
        // ASSERT ends the whole test at the first case whose verdict differs; SCOPED_TRACE tells
        // which case that was.
        ASSERT_EQ(ok, c.Value.has_value());
        if (ok) {
            EXPECT_DOUBLE_EQ(value, *c.Value);
        }
    }
}

// One is month-first and the other day-first, both with a 24-hour clock, for the cases below that
// read between locales.
const platform::DateTimeFormats PosixC{"%m/%d/%Y", "%H:%M:%S"};
const platform::DateTimeFormats France{"%d/%m/%Y", "%H:%M:%S"};

// Job-file dates are written as ISO text in any locale. Milliseconds are cut, not rounded (999
// still gives :16), and an exact midnight is written as the date alone.
TEST(DateTimeText, JobFileDatesAreIsoWhateverTheLocale) {
    const struct {
        double Value;
        std::string Text;
    } cases[] = {
        {DateTimeOf(2026, 12, 13, 19, 4, 16), "2026-12-13T19:04:16"},
        {DateTimeOf(2026, 12, 13, 19, 4, 16, 999), "2026-12-13T19:04:16"},
        {DateTimeOf(2026, 1, 2), "2026-01-02"},
        {DateTimeOf(2026, 1, 2, 0, 0, 0, 1), "2026-01-02T00:00:00"},
        {DateTimeOf(987, 1, 2, 3, 4, 5), "0987-01-02T03:04:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FormatFileDateTime(c.Value), c.Text);
        for (const platform::DateTimeFormats* formats : {&DayMonthYear, &UnitedStates, &PosixC}) {
            double read = -1;
            ASSERT_EQ(ParseFileDateTime(c.Text, *formats, read), FileDateReading::Read);
            platform::CalendarTime written = platform::DecodeDateTime(c.Value);
            // The written text has no milliseconds, so the read-back value is compared to the
            // second.
            written.Millisecond = 0;
            EXPECT_EQ(platform::DecodeDateTime(read), written) << "read back to the second";
        }
    }
}

// 03/04/2026 is read day-first under France (3 April) and month-first under C (4 March). Under
// DayMonthYear neither order comes first, so it is Ambiguous. A PM suffix or dots settle the
// order. Impossible dates, hour 25 and trailing text are Unreadable.
TEST(DateTimeText, JobFileReadsTheFormsOfEveryKnownLocale) {
    using enum FileDateReading;
    const double evening = DateTimeOf(2026, 12, 13, 19, 4, 16);
    const double march4 = DateTimeOf(2026, 3, 4, 19, 4, 16);
    const double april3 = DateTimeOf(2026, 4, 3, 19, 4, 16);
    const struct {
        const char* Name;
        std::string Text;
        const platform::DateTimeFormats* Current;
        FileDateReading Reading;
        double Value = 0;
    } cases[] = {
        {"ISO with a blank", "2026-12-13 19:04:16", &UnitedStates, Read, evening},
        {"ISO with a fraction", "2026-12-13T19:04:16.5", &DayMonthYear, Read,
         DateTimeOf(2026, 12, 13, 19, 4, 16, 500)},
        {"de_DE under C", "13.12.2026 19:04:16", &PosixC, Read, evening},
        {"en_US under de_DE", "12/13/2026 07:04:16 PM", &DayMonthYear, Read, evening},
        {"en_US on Windows under fr_FR", "12/13/2026 7:04:16 PM", &France, Read, evening},
        {"C under de_DE", "12/13/2026 19:04:16", &DayMonthYear, Read, evening},
        {"C at midnight under fr_FR", "12/13/2026", &France, Read, DateTimeOf(2026, 12, 13)},
        {"fr_FR under C", "13/12/2026 19:04:16", &PosixC, Read, evening},
        {"nl_NL under C", "13-12-2026 19:04:16", &PosixC, Read, evening},
        {"ja_JP under C",
         "2026\xE5\xB9\xB4"
         "12\xE6\x9C\x88"
         "13\xE6\x97\xA5 19\xE6\x99\x82"
         "04\xE5\x88\x86"
         "16\xE7\xA7\x92",
         &PosixC, Read, evening},
        {"Japan on Windows under de_DE", "2026/12/13 19:04:16", &DayMonthYear, Read, evening},
        {"day and month either way: the current locale's order first", "03/04/2026 19:04:16",
         &France, Read, april3},
        {"the same under C", "03/04/2026 19:04:16", &PosixC, Read, march4},
        {"under a third locale it is ambiguous", "03/04/2026 19:04:16", &DayMonthYear, Ambiguous},
        {"and so is its date alone", "03/04/2026", &DayMonthYear, Ambiguous},
        {"a 12-hour clock leaves one reading", "03/04/2026 07:04:16 PM", &DayMonthYear, Read,
         march4},
        {"dots leave one reading", "03.04.2026 19:04:16", &PosixC, Read, april3},
        {"no such day", "31.02.2026", &DayMonthYear, Unreadable},
        {"no such month in any order", "13/13/2026", &France, Unreadable},
        {"hour 25", "13.12.2026 25:00:00", &PosixC, Unreadable},
        {"a word", "yesterday", &DayMonthYear, Unreadable},
        {"something after the time", "2026-12-13T19:04:16 x", &DayMonthYear, Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        double value = -1;
        ASSERT_EQ(ParseFileDateTime(c.Text, *c.Current, value), c.Reading);
        if (c.Reading == Read) {
            // Comparing the written texts first gives a readable message when the doubles differ.
            EXPECT_EQ(FormatFileDateTime(value), FormatFileDateTime(c.Value));
            EXPECT_DOUBLE_EQ(value, c.Value);
        }
    }
}

// ParseInteger takes the full 32-bit range with a sign and surrounding blanks, and refuses
// overflow, fractions and stray text.
TEST(DateTimeText, ReadsWholeDecimalNumbersOnly) {
    struct Case {
        std::string Text;
        std::optional<std::int32_t> Value;
    };
    // -2147483647 - 1 is written so because the literal 2147483648 does not fit in int.
    const Case cases[] = {
        {"7", 7},
        {"-12", -12},
        {"+3", 3},
        {" 42 ", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"7x", std::nullopt},
        {"1.5", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::int32_t value = 0;
        bool ok = ParseInteger(c.Text, value);
        ASSERT_EQ(ok, c.Value.has_value());
        if (ok) {
            EXPECT_EQ(value, *c.Value);
        }
    }
}

} // namespace
} // namespace varnholt::test
