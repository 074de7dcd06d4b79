#pragma once

// The six backup priorities as the priority panel shows them: a digit on a colour, "1" the
// fastest and "6" idle.

#include "platform/thread_priority.h"

#include <QColor>
#include <QString>

namespace varnholt::ui {

struct PriorityLevel {
    int Digit;
    platform::ThreadPriority Priority;
    QColor Colour;
};

// The level of a digit from 1 to 6.
const PriorityLevel& PriorityLevelOf(int digit);

// The digit every start shows: the backup thread starts at the lowest priority.
inline constexpr int StartPriorityDigit = 5;

// The digit after a press: the left button one level faster (down to 1), the right button one
// level slower (up to 6), any other button the same.
int NextPriorityDigit(int digit, Qt::MouseButton button);

inline const QString PriorityToolTip =
    QStringLiteral("Backup process priority\r\n1 - Top (faster, more CPU)\r\n5 - Lowest "
                   "(default)\r\n6 - Idle\r\n\r\nChange with left, right mouse button click");

} // namespace varnholt::ui
