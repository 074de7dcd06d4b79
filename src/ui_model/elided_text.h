// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rule by which a text too long for its room loses its middle: the start and the end stay,
// "…" stands between. Paths keep where they begin and the name they end in; the views measure
// in their own font, the tray's tooltip in characters.

#include <functional>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr std::string_view Ellipsis = "\u2026";

// How wide a text is, in whatever unit the room is given in.
using TextMeasure = std::function<int(std::string_view text)>;

// The text itself where it fits the room; else as many whole characters (UTF-8 code points) of
// its start and its end as fit with "…" between, the start holding the odd one. "…" alone where
// nothing more fits.
std::string ElideMiddle(std::string_view text, int room, const TextMeasure& measure);

} // namespace varnholt::ui_model
