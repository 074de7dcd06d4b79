// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_win32/popup_menu.h"

#include "ui_win32/control_ids.h"
#include "ui_win32/controls.h"

namespace varnholt::ui_win32 {

void ShowPopupMenu(HWND window, const std::vector<ui_model::MenuItem>& items, POINT at) {
    HMENU menu = ::CreatePopupMenu();
    for (const ui_model::MenuItem& item : items) {
        if (item.Command == ui_model::MenuCommand::Separator) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT checked = item.Checkable && item.Checked ? MF_CHECKED : MF_UNCHECKED;
        const UINT enabled = item.Enabled ? MF_ENABLED : MF_GRAYED;
        ::AppendMenuW(menu, MF_STRING | checked | enabled,
                      static_cast<UINT_PTR>(MenuCommandId(item.Command)), Wide(item.Text).c_str());
    }
    ::SetForegroundWindow(window);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window, nullptr);
    // Without a message after it, the menu may not close the next time (a known quirk).
    ::PostMessageW(window, WM_NULL, 0, 0);
    ::DestroyMenu(menu);
}

} // namespace varnholt::ui_win32
