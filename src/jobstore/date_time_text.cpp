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

std::string Format(const std::string& format, const CalendarTime& time,
                   const platform::DateTimeFormats& formats) {
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            text += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'd':
            AppendNumber(text, time.Day, 2);
            break;
        case 'e':
            AppendNumber(text, time.Day, 1);
            break;
        case 'm':
            AppendNumber(text, time.Month, 2);
            break;
        case 'Y':
        case 'y':
            AppendNumber(text, time.Year, 4);
            break;
        case 'H':
            AppendNumber(text, time.Hour, 2);
            break;
        case 'k':
            AppendNumber(text, time.Hour, 1);
            break;
        case 'I':
            AppendNumber(text, Hour12(time.Hour), 2);
            break;
        case 'l':
            AppendNumber(text, Hour12(time.Hour), 1);
            break;
        case 'M':
            AppendNumber(text, time.Minute, 2);
            break;
        case 'S':
            AppendNumber(text, time.Second, 2);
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

// Reads the text from `at` by one format into the fields it names.
bool Scan(std::string_view text, std::size_t& at, const std::string& format,
          const platform::DateTimeFormats& formats, CalendarTime& time) {
    int hour12 = -1;
    int afternoon = -1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            if (IsBlank(c)) {
                SkipBlanks(text, at);
            } else {
                if (at >= text.size() || text[at] != c)
                    return false;
                ++at;
            }
            continue;
        }
        int value = 0;
        switch (format[++i]) {
        case 'd':
        case 'e':
            if (!ReadNumber(text, at, 2, time.Day))
                return false;
            break;
        case 'm':
            if (!ReadNumber(text, at, 2, time.Month))
                return false;
            break;
        case 'Y':
        case 'y':
            if (!ReadNumber(text, at, 4, time.Year))
                return false;
            break;
        case 'H':
        case 'k':
            if (!ReadNumber(text, at, 2, time.Hour))
                return false;
            break;
        case 'I':
        case 'l':
            if (!ReadNumber(text, at, 2, value) || value < 1 || value > 12)
                return false;
            hour12 = value;
            break;
        case 'M':
            if (!ReadNumber(text, at, 2, time.Minute))
                return false;
            break;
        case 'S':
            if (!ReadNumber(text, at, 2, time.Second))
                return false;
            break;
        case 'p':
            SkipBlanks(text, at);
            if (MatchesIgnoringAsciiCase(text, at, formats.AmText)) {
                at += formats.AmText.size();
                afternoon = 0;
            } else if (MatchesIgnoringAsciiCase(text, at, formats.PmText)) {
                at += formats.PmText.size();
                afternoon = 1;
            } else {
                return false;
            }
            break;
        case '%':
            if (at >= text.size() || text[at] != '%')
                return false;
            ++at;
            break;
        default:
            break;
        }
    }
    if (hour12 >= 0)
        time.Hour = hour12 % 12 + (afternoon == 1 ? 12 : 0);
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
