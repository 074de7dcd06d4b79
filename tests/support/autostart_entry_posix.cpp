// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/autostart_entry.h"

#include <unistd.h>

namespace varnholt::test {

// The entry is a file in the application-data folder, which the tests keep in a temporary
// folder of their own: it goes with that folder.
ScopedAutostartEntry::ScopedAutostartEntry() : Name("VarnholtTest-" + std::to_string(::getpid())) {}

ScopedAutostartEntry::~ScopedAutostartEntry() = default;

} // namespace varnholt::test
