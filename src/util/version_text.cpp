// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/version_text.h"

#include "platform/version_info.h"

namespace varnholt {

std::string GetFileVersionString(const platform::PathString& path) {
    std::array<std::uint16_t, 4> version{};
    if (!platform::ReadProductVersion(path, version))
        return "0";
    std::string text;
    for (std::uint16_t part : version)
        text += (text.empty() ? "" : ".") + std::to_string(part);
    return text;
}

} // namespace varnholt
