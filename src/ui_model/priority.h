// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The six backup priorities as the priority panel shows them: a digit on a colour, "1" the
// fastest and "6" idle, and how a press moves between them.

#include "platform/thread_priority.h"
#include "ui_model/colour.h"

namespace varnholt::ui_model {

struct PriorityLevel {
    int Digit;
    platform::ThreadPriority Priority;
    Rgb Colour;
};

// The level of a digit from 1 to 6.
const PriorityLevel& PriorityLevelOf(int digit);

// The digit every start shows: the backup thread starts at the lowest priority.
inline constexpr int StartPriorityDigit = 5;

enum class PressedButton { Left, Right, Other };

// The digit after a press: the left button one level faster (down to 1), the right button one
// level slower (up to 6), any other button the same.
int NextPriorityDigit(int digit, PressedButton button);

} // namespace varnholt::ui_model
