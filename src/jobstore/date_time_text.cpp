// SPDX-License-Identifier: GPL-3.0-or-later
#include "jobstore/date_time_text.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace varnholt {
namespace {

using platform::CalendarTime;

void AppendNumber(std::string& text, int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    text += buffer;
}

int Hour12(int hour) {
    return hour % 12 == 0 ? 12 : hour % 12;
}

// A number of the format: its letter after the percent sign, the part of the time it stands
// for, the digits it is written with (padded with zeros) and the most it is read with.
struct NumberField {
    char Letter;
    int CalendarTime::*Part;
    int Width;
    int MaxDigits;
};

constexpr NumberField NumberFields[] = {
    {'d', &CalendarTime::Day, 2, 2},    {'e', &CalendarTime::Day, 1, 2},
    {'m', &CalendarTime::Month, 2, 2},  {'Y', &CalendarTime::Year, 4, 4},
    {'y', &CalendarTime::Year, 4, 4},   {'H', &CalendarTime::Hour, 2, 2},
    {'k', &CalendarTime::Hour, 1, 2},   {'M', &CalendarTime::Minute, 2, 2},
    {'S', &CalendarTime::Second, 2, 2},
};

const NumberField* FindNumberField(char letter) {
    for (const NumberField& field : NumberFields)
        if (field.Letter == letter)
            return &field;
    return nullptr;
}

// Appends what the letter after a percent sign stands for; nothing for a letter not known.
void AppendField(std::string& text, char letter, const CalendarTime& time,
                 const platform::DateTimeFormats& formats) {
    if (const NumberField* field = FindNumberField(letter)) {
        AppendNumber(text, time.*field->Part, field->Width);
        return;
    }
    switch (letter) {
    case 'I':
        AppendNumber(text, Hour12(time.Hour), 2);
        break;
    case 'l':
        AppendNumber(text, Hour12(time.Hour), 1);
        break;
    case 'p':
        text += time.Hour < 12 ? formats.AmText : formats.PmText;
        break;
    case '%':
        text += '%';
        break;
    default:
        break;
    }
}

std::string Format(const std::string& format, const CalendarTime& time,
                   const platform::DateTimeFormats& formats) {
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size())
            text += format[i];
        else
            AppendField(text, format[++i], time, formats);
    }
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
}

bool ReadNumber(std::string_view text, std::size_t& at, int maxDigits, int& value) {
    SkipBlanks(text, at);
    int digits = 0;
    value = 0;
    while (at < text.size() && digits < maxDigits && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits > 0;
}

bool MatchesIgnoringAsciiCase(std::string_view text, std::size_t at, std::string_view word) {
    if (word.empty() || text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char a = text[at + i];
        char b = word[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// Reads one character of the format that is no field: a blank stands for any run of blanks,
// none included; anything else for itself.
bool ScanLiteral(std::string_view text, std::size_t& at, char c) {
    if (IsBlank(c)) {
        SkipBlanks(text, at);
        return true;
    }
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// A 12-hour clock as far as read: the hour from 1 to 12 and whether before or after noon,
// -1 where not read (yet). It gives the hour of the day only once both may have been read.
struct HalfDayClock {
    int Hour = -1;
    int Afternoon = -1;
};

bool ScanHalfDay(std::string_view text, std::size_t& at, const platform::DateTimeFormats& formats,
                 HalfDayClock& clock) {
    SkipBlanks(text, at);
    if (MatchesIgnoringAsciiCase(text, at, formats.AmText)) {
        at += formats.AmText.size();
        clock.Afternoon = 0;
    } else if (MatchesIgnoringAsciiCase(text, at, formats.PmText)) {
        at += formats.PmText.size();
        clock.Afternoon = 1;
    } else {
        return false;
    }
    return true;
}

// Reads what the letter after a percent sign stands for; a letter not known reads nothing.
bool ScanField(std::string_view text, std::size_t& at, char letter,
               const platform::DateTimeFormats& formats, CalendarTime& time, HalfDayClock& clock) {
    if (const NumberField* field = FindNumberField(letter))
        return ReadNumber(text, at, field->MaxDigits, time.*field->Part);
    switch (letter) {
    case 'I':
    case 'l': {
        int value = 0;
        if (!ReadNumber(text, at, 2, value) || value < 1 || value > 12)
            return false;
        clock.Hour = value;
        return true;
    }
    case 'p':
        return ScanHalfDay(text, at, formats, clock);
    case '%':
        return ScanLiteral(text, at, '%');
    default:
        return true;
    }
}

// Reads the text from `at` by one format into the fields it names.
bool Scan(std::string_view text, std::size_t& at, const std::string& format,
          const platform::DateTimeFormats& formats, CalendarTime& time) {
    HalfDayClock clock;
    for (std::size_t i = 0; i < format.size(); ++i) {
        bool read = format[i] != '%' || i + 1 >= format.size()
                        ? ScanLiteral(text, at, format[i])
                        : ScanField(text, at, format[++i], formats, time, clock);
        if (!read)
            return false;
    }
    if (clock.Hour >= 0)
        time.Hour = clock.Hour % 12 + (clock.Afternoon == 1 ? 12 : 0);
    return true;
}

bool ParseRegional(std::string_view text, const platform::DateTimeFormats& formats,
                   CalendarTime& time) {
    std::size_t at = 0;
    if (!Scan(text, at, formats.ShortDate, formats, time))
        return false;
    SkipBlanks(text, at);
    if (at == text.size())
        return true;
    if (!Scan(text, at, formats.LongTime, formats, time))
        return false;
    SkipBlanks(text, at);
    return at == text.size();
}

bool ParseRegional(std::string_view text, const platform::DateTimeFormats& formats, double& value) {
    CalendarTime time;
    return ParseRegional(text, formats, time) && platform::EncodeDateTime(time, value);
}

bool ParseIso(std::string_view text, CalendarTime& time) {
    std::size_t at = 0;
    SkipBlanks(text, at);
    auto fixed = [&](int digits, int& value) {
        value = 0;
        for (int i = 0; i < digits; ++i, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9')
                return false;
            value = value * 10 + (text[at] - '0');
        }
        return true;
    };
    auto literal = [&](char c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    if (!fixed(4, time.Year) || !literal('-') || !fixed(2, time.Month) || !literal('-') ||
        !fixed(2, time.Day))
        return false;
    if (at < text.size() && (text[at] == 'T' || IsBlank(text[at]))) {
        ++at;
        SkipBlanks(text, at);
        if (!fixed(2, time.Hour) || !literal(':') || !fixed(2, time.Minute))
            return false;
        if (at < text.size() && text[at] == ':') {
            ++at;
            if (!fixed(2, time.Second))
                return false;
            if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
                ++at;
                int scale = 100;
                std::size_t first = at;
                while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
                    time.Millisecond += (text[at++] - '0') * scale;
                    scale /= 10;
                }
                if (at == first)
                    return false;
            }
        }
    }
    SkipBlanks(text, at);
    return at == text.size();
}

bool ParseIso(std::string_view text, double& value) {
    CalendarTime time;
    return ParseIso(text, time) && platform::EncodeDateTime(time, value);
}

const platform::DateTimeFormats IsoFormats{"%Y-%m-%d", "%H:%M:%S"};

// The short-date and long-time formats of the locales under which older versions are known to
// have written job files, on Linux (glibc's) and on Windows (the control panel's defaults).
// Formats that read alike are given once: %d and %e, %H and %k read the same digits.
const std::vector<platform::DateTimeFormats>& KnownLocaleFormats() {
    static const std::vector<platform::DateTimeFormats> formats{
        {"%m/%d/%Y", "%H:%M:%S"},    // C and POSIX
        {"%m/%d/%Y", "%I:%M:%S %p"}, // en_US; the United States on Windows
        {"%d/%m/%Y", "%H:%M:%S"},    // fr_FR, en_GB, es_ES, it_IT, pt_BR
        {"%d.%m.%Y", "%H:%M:%S"},    // de_DE, de_CH, ru_RU, pl_PL, fi_FI
        {"%d-%m-%Y", "%H:%M:%S"},    // nl_NL, da_DK, tr_TR
        {"%Y/%m/%d", "%H:%M:%S"},    // Japan and China on Windows
        // The year, month and day marks and the hour, minute and second marks, in UTF-8, of
        // ja_JP and zh_TW, of zh_CN, and of ko_KR.
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
         "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92"},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
         "%H\xE6\x97\xB6%M\xE5\x88\x86%S\xE7\xA7\x92"},
        {"%Y\xEB\x85\x84 %m\xEC\x9B\x94 %d\xEC\x9D\xBC",
         "%H\xEC\x8B\x9C %M\xEB\xB6\x84 %S\xEC\xB4\x88"},
    };
    return formats;
}

// The moment that every known locale format that reads the text gives; Ambiguous when two of
// them give different ones.
FileDateReading ParseInKnownLocales(std::string_view text, double& value) {
    std::optional<double> found;
    for (const platform::DateTimeFormats& formats : KnownLocaleFormats()) {
        double read = 0;
        if (!ParseRegional(text, formats, read))
            continue;
        if (found && *found != read)
            return FileDateReading::Ambiguous;
        found = read;
    }
    if (!found)
        return FileDateReading::Unreadable;
    value = *found;
    return FileDateReading::Read;
}

std::string FormatJoined(double value, const platform::DateTimeFormats& formats, char separator) {
    CalendarTime time = platform::DecodeDateTime(value);
    std::string text = Format(formats.ShortDate, time, formats);
    if (time.Hour != 0 || time.Minute != 0 || time.Second != 0 || time.Millisecond != 0) {
        text += separator;
        text += Format(formats.LongTime, time, formats);
    }
    return text;
}

} // namespace

std::string FormatDateTime(double value, const platform::DateTimeFormats& formats) {
    return FormatJoined(value, formats, ' ');
}

bool ParseDateTime(std::string_view text, const platform::DateTimeFormats& formats, double& value) {
    return ParseRegional(text, formats, value) || ParseIso(text, value);
}

std::string FormatFileDateTime(double value) {
    return FormatJoined(value, IsoFormats, 'T');
}

FileDateReading ParseFileDateTime(std::string_view text, const platform::DateTimeFormats& formats,
                                  double& value) {
    if (ParseIso(text, value) || ParseRegional(text, formats, value))
        return FileDateReading::Read;
    return ParseInKnownLocales(text, value);
}

bool ParseInteger(std::string_view text, std::int32_t& value) {
    std::size_t at = 0;
    SkipBlanks(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    std::int64_t number = 0;
    std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + (text[at++] - '0');
        if (number > 2147483648LL)
            return false;
    }
    if (at == first)
        return false;
    SkipBlanks(text, at);
    if (at != text.size())
        return false;
    if (negative)
        number = -number;
    if (number > 2147483647LL || number < -2147483648LL)
        return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

} // namespace varnholt
