#pragma once

// Faults that real files cannot produce on demand (a full disk or an I/O error in the middle
// of a copy) are forced through this hook. Only tests arm it; when nothing is armed a check
// costs one relaxed atomic load.

#include <system_error>

namespace varnholt::platform {

enum class FaultPoint { Read, Write, Create, Replace, Count };

// The call at the point fails with the error once `passCalls` calls have gone through, and
// every later call there fails too, until ClearFaults.
void InjectFault(FaultPoint point, std::errc error, int passCalls = 0);
void ClearFaults();
// For the platform bodies: the injected error for this call, or none.
std::error_code CheckFault(FaultPoint point);

} // namespace varnholt::platform
