// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The priority panel: the backup priority's digit on its colour in a small framed square. A
// left click asks for one level faster, a right click for one slower; the parent hears of it
// as WM_COMMAND with the panel's number and the button (ui_model::PressedButton) as the code.
// Its tooltip explains the levels.

#include "ui_win32/controls.h"

#include <memory>

namespace varnholt::ui_win32 {

class PriorityPanel {
public:
    PriorityPanel(HWND parent, int id, int digit);
    PriorityPanel(const PriorityPanel&) = delete;
    PriorityPanel& operator=(const PriorityPanel&) = delete;

    HWND Handle() const { return Panel; }
    void ShowDigit(int digit);
    void SetFont(HFONT font);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HWND Panel = nullptr;
    std::unique_ptr<ToolTip> Tip;
    HFONT TextFont = nullptr;
    int Digit;
};

} // namespace varnholt::ui_win32
