// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A later start of the program, which found the single-instance lock held: it brings the
// running instance's window forward (out of the notification area too) and ends.

namespace varnholt::ui_win32 {

void HandOverToRunningInstance();

} // namespace varnholt::ui_win32
