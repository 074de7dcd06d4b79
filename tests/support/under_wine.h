// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Wine maps the Windows rules onto a Linux file system and leaves a few out; a Windows test of
// such a rule says so instead of passing for the wrong reason. Included by Windows tests only.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace varnholt::test {

inline bool UnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace varnholt::test
