/*
 * Maps a priority digit to its thread priority and panel colour, and steps the digit on mouse
 * presses; any digit outside 1 to 6 is clamped on lookup.
 */
#include "ui/priority_levels.h"

#include <algorithm>
#include <array>

namespace varnholt::ui {

const PriorityLevel& PriorityLevelOf(int digit) {
    using platform::ThreadPriority;
    static const std::array<PriorityLevel, 6> Levels{{
        {1, ThreadPriority::Highest, QColor(255, 0, 0)},
        {2, ThreadPriority::Higher, QColor(255, 128, 64)},
        {3, ThreadPriority::Normal, QColor(255, 255, 0)},
        {4, ThreadPriority::Lower, QColor(0, 128, 0)},
        {5, ThreadPriority::Lowest, QColor(0, 255, 0)},
        {6, ThreadPriority::Idle, QColor(0, 0, 255)},
    }};
    // Clamping keeps every digit inside the table: 0 or below reads level 1 and 9 reads level 6,
    // so callers never index past the six entries.
    return Levels[std::clamp(digit, 1, 6) - 1];
}

int NextPriorityDigit(int digit, Qt::MouseButton button) {
    if (button == Qt::LeftButton && digit > 1)
        return digit - 1;
    if (button == Qt::RightButton && digit < 6)
        return digit + 1;
    return digit;
}

} // namespace varnholt::ui
