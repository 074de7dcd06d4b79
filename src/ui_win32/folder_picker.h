// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's folder picker.

#include "ui_win32/win32.h"

#include <string>

namespace varnholt::ui_win32 {

// Lets the user choose a folder, starting in `start` when that is a folder; the chosen
// folder's full path, or empty text when the user cancelled.
std::wstring PickFolder(HWND owner, const std::wstring& title, const std::wstring& start);

} // namespace varnholt::ui_win32
