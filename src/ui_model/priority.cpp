// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/priority.h"

#include <algorithm>
#include <array>

namespace varnholt::ui_model {

// A digit outside 1 to 6 is clamped first, so 0 reads level 1 and 9 reads level 6. The table is in
// digit order, so index digit − 1 finds the level.
const PriorityLevel& PriorityLevelOf(int digit) {
    using platform::ThreadPriority;
    static const std::array<PriorityLevel, 6> Levels{{
        {1, ThreadPriority::Highest, Rgb{255, 0, 0}},
        {2, ThreadPriority::Higher, Rgb{255, 128, 64}},
        {3, ThreadPriority::Normal, Rgb{255, 255, 0}},
        {4, ThreadPriority::Lower, Rgb{0, 128, 0}},
        {5, ThreadPriority::Lowest, Rgb{0, 255, 0}},
        {6, ThreadPriority::Idle, Rgb{0, 0, 255}},
    }};
    return Levels[std::clamp(digit, 1, 6) - 1];
}

// Left lowers the digit and Right raises it. At 1 or 6 a press toward that end changes nothing, so
// 1 with Left stays 1.
int NextPriorityDigit(int digit, PressedButton button) {
    if (button == PressedButton::Left && digit > 1)
        return digit - 1;
    if (button == PressedButton::Right && digit < 6)
        return digit + 1;
    return digit;
}

} // namespace varnholt::ui_model
