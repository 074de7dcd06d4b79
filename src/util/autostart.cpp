// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/autostart.h"

#include "platform/autostart.h"
#include "platform/executable_path.h"

#include <stdexcept>

namespace varnholt {
namespace {

// A folder that cannot be made is a fault of the account the user must hear of, unlike an
// entry that cannot be read, which only leaves the setting off.
void CreateAutostartFolder() {
    if (std::error_code error = platform::CreateAutostartFolder())
        throw std::runtime_error("Cannot create the autostart folder \"" +
                                 platform::AutostartFolder() + "\": " + error.message());
}

} // namespace

bool IsAutostartSet(const std::string& name) {
    CreateAutostartFolder();
    platform::PathString program = platform::ExecutablePath();
    std::string value;
    if (program.empty() || platform::ReadAutostartValue(name, value))
        return false;
    return value.starts_with(program);
}

void SetAutostart(const std::string& name) {
    CreateAutostartFolder();
    platform::PathString program = platform::ExecutablePath();
    if (!program.empty())
        (void)platform::WriteAutostartValue(name, program, "/autostart");
}

void ClearAutostart(const std::string& name) {
    if (std::error_code error = platform::RemoveAutostartValue(name))
        throw std::runtime_error("Cannot remove the autostart entry \"" + name + "\" from \"" +
                                 platform::AutostartFolder() + "\": " + error.message());
}

} // namespace varnholt
