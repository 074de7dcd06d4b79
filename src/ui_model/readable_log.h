// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run's log as the window shows it: read as varnholt-cli reads it (sync/run_log.h), with
// CR LF line ends.

#include "sync/run_log.h"

namespace varnholt::ui_model {

using varnholt::FirstReason;
using varnholt::ReadableLog;

} // namespace varnholt::ui_model
