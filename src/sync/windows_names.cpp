// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/windows_names.h"

#include "platform/path_text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace varnholt {
namespace {

// Upper-cases only the ASCII letters, so "aux", "Aux" and "AUX" all match, and any other byte
// stays as it is.
bool IsDeviceName(std::string_view stem) {
    static constexpr std::array<std::string_view, 4> Plain = {"CON", "PRN", "AUX", "NUL"};
    std::string upper(stem);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (std::find(Plain.begin(), Plain.end(), upper) != Plain.end())
        return true;
    // Only a four-character stem ending in a digit 1 to 9 counts: "COM1" and "lpt9" match, while
    // "COM0", "COM10" and "COMX" do not.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

} // namespace

bool WindowsRefusesName(const PathString& name) {
    if (name.empty())
        return false;
    if (name.back() == '.' || name.back() == ' ')
        return true;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"\\|?*").find(c) != std::string_view::npos)
            return true;
    // The stem is what comes before the first dot, or the whole name when there is none:
    // "nul.tar.gz" gives "NUL" and is refused, and ".aux" gives an empty stem and passes.
    return IsDeviceName(std::string_view(name).substr(0, name.find('.')));
}

bool TargetRefusesName(LineSink& Log, const PathString& SourceFolder, const PathString& name,
                       const platform::TargetCapabilities& Target) {
    if (!Target.KeepsWindowsNames || !WindowsRefusesName(name))
        return false;
    LogCannot(Log, "copy", platform::JoinPath(SourceFolder, name),
              "the target keeps names as Windows does, which refuses this one");
    return true;
}

} // namespace varnholt
