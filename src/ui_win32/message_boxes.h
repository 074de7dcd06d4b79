// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's boxes, titled with its name as the system's own boxes are.

#include "ui_model/window_actions.h"
#include "ui_win32/win32.h"

#include <functional>
#include <string_view>

namespace varnholt::ui_win32 {

void ShowErrorBox(HWND owner, std::string_view text);
void ShowWarningBox(HWND owner, std::string_view text);
void ShowInformationBox(HWND owner, std::string_view text);
// Yes and Close (the No button relabelled), Yes the default. Escape and the box's close button
// answer neither: Dismissed.
ui_model::Answer AskYesClose(HWND owner, std::string_view text);
bool AskYesNo(HWND owner, std::string_view text);
bool AskOkCancel(HWND owner, std::string_view text);

// Runs the step; an exception it throws is shown in an error box. True when none was thrown.
bool ReportErrors(HWND owner, const std::function<void()>& step);

} // namespace varnholt::ui_win32
