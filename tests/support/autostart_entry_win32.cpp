// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/autostart_entry.h"

#include "platform/win32_text.h"

namespace varnholt::test {

ScopedAutostartEntry::ScopedAutostartEntry()
    : Name("VarnholtTest-" + std::to_string(::GetCurrentProcessId())) {}

// The entry is a value of the user's real Run key.
ScopedAutostartEntry::~ScopedAutostartEntry() {
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                         platform::Widen(Name).c_str());
}

} // namespace varnholt::test
