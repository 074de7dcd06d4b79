// SPDX-License-Identifier: GPL-3.0-or-later
// Windows body of the file manager: the shell opens folders itself.

#include "platform/file_manager.h"

namespace varnholt::platform {

bool HasFileManager() {
    return true;
}

} // namespace varnholt::platform
