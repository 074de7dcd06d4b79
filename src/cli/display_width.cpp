// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/display_width.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace varnholt::cli {
namespace {

struct CodeRange {
    char32_t First;
    char32_t Last;
};

// East Asian Wide and Fullwidth characters, the blocks a path or a folder name may hold.
constexpr CodeRange WideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks (decomposed names, as some file systems store them), joiners, variation
// selectors and other characters that take no column of their own.
constexpr CodeRange ZeroWidthRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1160, 0x11FF}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x20D0, 0x20FF},   {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

// Both tables must stay sorted by First and free of overlaps. upper_bound finds the first range
// starting above code, and only the range before it can hold code. For 0x4E2D the next range is
// {0xA000…}, the one before is {0x4E00, 0x9FFF}, and 0x4E2D ≤ 0x9FFF gives true; a code below the
// first range gets begin and false.
template <std::size_t Count> bool InRanges(const CodeRange (&ranges)[Count], char32_t code) {
    const CodeRange* after = std::upper_bound(
        std::begin(ranges), std::end(ranges), code,
        [](char32_t value, const CodeRange& range) { return value < range.First; });
    return after != std::begin(ranges) && code <= std::prev(after)->Last;
}

std::size_t ColumnsOf(char32_t code) {
    // Zero-width is checked first, so a mark that lies inside a wide block, as 0x3099 lies in
    // 0x3041–0x33FF, counts 0 columns.
    if (InRanges(ZeroWidthRanges, code))
        return 0;
    return InRanges(WideRanges, code) ? 2 : 1;
}

// The length in bytes of the character that begins at `at`, and its code; a byte that
// begins no well-formed character is one character of its own.
std::size_t NextCharacter(std::string_view text, std::size_t at, char32_t& code) {
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::uint8_t lead = byte(at);
    // Lead bytes below 0x80 take 1 byte, F0–F4 take 4 and C2–DF take 2. Continuation bytes 80–BF
    // and C0, C1 get 0 and become a replacement.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                         : lead >= 0xE0                ? 3
                         : lead >= 0xC2                ? 2
                                                       : 0;
    // Only the lead byte is used up, so a cut-off "E4 B8" at the end gives two replacements: E4,
    // then B8 on its own.
    if (length == 0 || at + length > text.size()) {
        code = 0xFFFD;
        return 1;
    }
    // The mask keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            code = 0xFFFD;
            return 1;
        }
        // E4 B8 AD: the lead gives 0x04, then 0x04<<6|0x38 = 0x138, then 0x138<<6|0x2D = 0x4E2D.
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    return length;
}

} // namespace

// Sums each character's columns, e.g. "a" then a wide character gives 1 + 2 = 3.
std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t columns = 0;
    char32_t code = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        at += NextCharacter(utf8, at, code);
        columns += ColumnsOf(code);
    }
    return columns;
}

std::string LastColumns(std::string_view utf8, std::size_t columns) {
    // Characters leave the front until the rest fits.
    std::size_t total = DisplayWidth(utf8);
    char32_t code = 0;
    std::size_t at = 0;
    // A wide character may overshoot, so the result can be narrower than asked. Two wide
    // characters cut to 3 columns drop the first and keep 2.
    while (at < utf8.size() && total > columns) {
        std::size_t length = NextCharacter(utf8, at, code);
        total -= ColumnsOf(code);
        at += length;
    }
    // Marks that belong to the character cut away would stand alone.
    while (at < utf8.size()) {
        std::size_t length = NextCharacter(utf8, at, code);
        if (ColumnsOf(code) != 0)
            break;
        at += length;
    }
    return std::string(utf8.substr(at));
}

std::string FirstColumns(std::string_view utf8, std::size_t columns) {
    // Characters join while they fit, and the marks that go with the last of them.
    std::size_t taken = 0;
    char32_t code = 0;
    std::size_t at = 0;
    // Stops at the first character that doesn't fit, even if narrower ones follow. Zero-width
    // marks add nothing, so those after the last taken character always join.
    while (at < utf8.size()) {
        std::size_t length = NextCharacter(utf8, at, code);
        if (taken + ColumnsOf(code) > columns)
            break;
        taken += ColumnsOf(code);
        at += length;
    }
    return std::string(utf8.substr(0, at));
}

std::string ColumnsText(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<std::size_t>& least) {
    // least only raises widths. Rows may be longer than least and than each other, so widths grow
    // with zeros to the longest row.
    std::vector<std::size_t> widths = least;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - DisplayWidth(row[c]) + 1, ' ');
        }
        // Catches the padding left by an empty last cell, and any blanks the last cell itself ends
        // with.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    return text;
}

} // namespace varnholt::cli
