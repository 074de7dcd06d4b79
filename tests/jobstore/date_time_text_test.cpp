#include "jobstore/date_time_text.h"

#include "jobstore/job_store_support.h"

#include <gtest/gtest.h>

namespace varnholt::test {
namespace {

const platform::DateTimeFormats UnitedStates{"%m/%d/%Y", "%l:%M:%S %p"};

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
        double value = -1;
        bool ok = ParseDateTime(c.Text, *c.Formats, value);
        ASSERT_EQ(ok, c.Value.has_value());
        if (ok) {
            EXPECT_DOUBLE_EQ(value, *c.Value);
        }
    }
}

TEST(DateTimeText, ReadsWholeDecimalNumbersOnly) {
    struct Case {
        std::string Text;
        std::optional<std::int32_t> Value;
    };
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
