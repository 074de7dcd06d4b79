// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names that Windows refuses, and the targets that keep names as Windows does (see
// TargetCapabilities): there such a name is refused, or kept under a short name made up for it
// (Samba shows "aux" as "AHY9U3~9"), which the next run would take for a file of its own and
// delete while it copied the source's anew, at every run; or it is kept where Windows could
// not open it.

#include "platform/file_system.h"
#include "platform/target_capabilities.h"
#include "sync/run_log.h"

namespace varnholt {

using platform::PathString;

// True for a name that Windows refuses: a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, in any letter case, also with an extension), a name with a control character or
// one of < > : " \ | ? *, and a name that ends in a dot or a space.
bool WindowsRefusesName(const PathString& name);

// True when the target keeps names as Windows does and Windows refuses the source entry's
// name; says so with a line that names the entry. Its step fails, and it is never copied.
bool TargetRefusesName(LineSink& Log, const PathString& SourceFolder, const PathString& name,
                       const platform::TargetCapabilities& Target);

} // namespace varnholt
