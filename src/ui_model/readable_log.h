#pragma once

// A run's log as a person reads it. The stored log keeps the walk's own lines
// ("-1 ||| SOURCE ||| TARGET", one per folder level a failure passed on its way up) mixed with
// the lines that say what failed and why; the window shows the reasons first, each as it was
// written, and then the folders the failures were met in, without the separators. A name is
// shown as it was written, but for a line break in it, which shows as its picture (see
// OneLineText): each line of the log stays one line of the window.

#include "sync/run_log.h"

#include <string>
#include <string_view>

namespace varnholt::ui_model {

// The whole log rearranged for reading, with CR LF line ends; empty for an empty log.
std::string ReadableLog(std::string_view log);

// The first reason of a run's log (sync/run_log.h), as the window names it.
using varnholt::FirstReason;

} // namespace varnholt::ui_model
