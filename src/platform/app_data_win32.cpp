// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the application-data folder: the shell's roaming application-data folder.

#include "platform/app_data.h"

#include "platform/win32_text.h"

#include <shlobj.h>

namespace varnholt::platform {

PathString SystemAppDataFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    // A folder the shell cannot tell leaves the text empty: the result code adds nothing.
    (void)::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    // A drive's root keeps its separator; any other folder is given without one.
    return StripSeparator(Narrow(path));
}

} // namespace varnholt::platform
