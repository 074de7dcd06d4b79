// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Windows tells the user's date and time formats as pictures such as "M/d/yyyy" or
// "h:mm:ss tt". This turns one into the strftime-style subset of local_time.h. It calls no OS,
// so it is tested on every OS.

#include <string>
#include <string_view>

namespace varnholt::platform {

inline void AppendLiteral(std::string& format, char c) {
    format += c;
    if (c == '%')
        format += '%';
}

// Takes quoted text of the picture from the opening quote at `i` on; gives where the picture
// goes on. Two quotes in a row stand for one, inside quoted text or outside; other quoted text
// is taken as it stands, to the closing quote or the end.
inline std::size_t AppendQuotedPicture(std::string_view picture, std::size_t i,
                                       std::string& format) {
    if (picture.substr(i, 2) == "''") {
        format += '\'';
        return i + 2;
    }
    for (++i; i < picture.size(); ++i) {
        if (picture[i] != '\'') {
            AppendLiteral(format, picture[i]);
        } else if (picture.substr(i, 2) == "''") {
            format += '\'';
            ++i;
        } else {
            return i + 1;
        }
    }
    return i;
}

// Appends the form of `run` letters `c` in a row; false for an element the subset has no
// form for.
inline bool AppendPictureElement(char c, std::size_t run, std::string& format) {
    switch (c) {
    case 'd':
        if (run > 2)
            return false;
        format += run == 1 ? "%e" : "%d";
        break;
    case 'M':
        if (run > 2)
            return false;
        format += "%m";
        break;
    case 'y':
        format += "%Y";
        break;
    case 'h':
        format += run == 1 ? "%l" : "%I";
        break;
    case 'H':
        format += run == 1 ? "%k" : "%H";
        break;
    case 'm':
        format += "%M";
        break;
    case 's':
        format += "%S";
        break;
    case 't':
        format += "%p";
        break;
    case 'g':
        return false;
    default:
        for (std::size_t n = 0; n < run; ++n)
            AppendLiteral(format, c);
        break;
    }
    return true;
}

// False when the picture holds an element the subset has no form for (names of days or
// months, eras) or nothing at all. Months and minutes always take two digits, the subset
// having no other form for them; years always four.
inline bool AdaptLocalePicture(std::string_view picture, std::string& format) {
    format.clear();
    for (std::size_t i = 0; i < picture.size();) {
        char c = picture[i];
        if (c == '\'') {
            i = AppendQuotedPicture(picture, i, format);
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        i += run;
        if (!AppendPictureElement(c, run, format))
            return false;
    }
    return !format.empty();
}

} // namespace varnholt::platform
