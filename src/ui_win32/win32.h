// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows headers as the native view includes them (built with UNICODE: the W functions),
// with the common controls and the shell.

#include "platform/win32_text.h"

#include <commctrl.h>
#include <shellapi.h>
