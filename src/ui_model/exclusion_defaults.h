// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The patterns the add dialog offers to leave out of a new job, in named groups the user ticks
// (none is ticked at the start): what a program makes anew by itself, which a backup would only
// copy over and over.

#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

struct ExclusionDefault {
    std::string_view Name;        // the check box's text
    std::string_view ControlName; // the name the tests find its box by
    std::vector<std::string_view> Patterns;
};

const std::vector<ExclusionDefault>& ExclusionDefaults();

// The group's patterns in one line, as its box's tooltip shows them.
std::string JoinedPatterns(const ExclusionDefault& group);

// The patterns of the groups ticked, one flag a group in ExclusionDefaults' order.
std::vector<std::string> TickedPatterns(const std::vector<bool>& ticked);

} // namespace varnholt::ui_model
