// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Faults that real files cannot produce on demand (a full disk or an I/O error in the middle
// of a copy) are forced through this hook. Only tests arm it; when nothing is armed a check
// costs one relaxed atomic load.

#include <functional>
#include <system_error>

namespace varnholt::platform {

// Open: a file opened for reading. Close: a written file flushed or closed. Allocation: the
// engine's listing of a folder, where a failure to get memory is thrown as std::bad_alloc.
enum class FaultPoint { Open, Read, Write, Close, Create, Replace, Allocation, Count };

// The call at the point fails with the error once `passCalls` calls have gone through, and
// the `failCalls` calls after it fail too (every later call when negative), until ClearFaults.
void InjectFault(FaultPoint point, std::errc error, int passCalls = 0, int failCalls = -1);
// Runs the action in the call at the point after `passCalls` calls have gone through, and in
// the `times - 1` calls after it (in every later call when negative): the moment for something
// outside to happen (a file rewritten between two chunks of its copy, or between all of them).
void InjectAction(FaultPoint point, std::function<void()> action, int passCalls = 0, int times = 1);
void ClearFaults();
// For the platform bodies: the injected error for this call, or none.
std::error_code CheckFault(FaultPoint point);

} // namespace varnholt::platform
