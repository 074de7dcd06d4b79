// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window keeps from one start to the next that belongs to no job: the widths the
// user gave the grid's columns and where the window was. They live in "window.ini" beside the
// job file, so that the job file keeps exactly its columns. Both views read and write it here.

#include "ui_model/window_place.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace varnholt::ui_model {

struct WindowSettings {
    // Empty when none are kept.
    std::vector<int> ColumnWidths;
    std::optional<WindowPlace> Place;
    bool operator==(const WindowSettings&) const = default;
};

// The settings file beside the job file at that path.
std::string WindowSettingsPath(const std::string& jobFilePath);

// What the file keeps; a value that is missing, damaged or edited beyond use is left out
// (and the window starts as it would without it), as is all of a file that cannot be read.
WindowSettings ReadWindowSettings(const std::string& path);
std::error_code WriteWindowSettings(const std::string& path, const WindowSettings& settings);

} // namespace varnholt::ui_model
