// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The model's menus (ui_model/menus.h) as a popup menu at a point of the screen.

#include "ui_model/menus.h"
#include "ui_win32/win32.h"

#include <vector>

namespace varnholt::ui_win32 {

// Shows the items at the point and sends the chosen one's command (control_ids.h) to the
// window as WM_COMMAND. The window comes to the front first, so that the menu closes when the
// user clicks elsewhere.
void ShowPopupMenu(HWND window, const std::vector<ui_model::MenuItem>& items, POINT at);

} // namespace varnholt::ui_win32
