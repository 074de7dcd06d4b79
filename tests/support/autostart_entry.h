// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A logon-start entry of the test's own: its name carries the process's id, so that neither
// the user's own entry nor another test run is ever touched, and it is gone again at the end.

#include <string>

namespace varnholt::test {

class ScopedAutostartEntry {
public:
    ScopedAutostartEntry();
    ~ScopedAutostartEntry();
    ScopedAutostartEntry(const ScopedAutostartEntry&) = delete;
    ScopedAutostartEntry& operator=(const ScopedAutostartEntry&) = delete;

    const std::string Name;
};

} // namespace varnholt::test
