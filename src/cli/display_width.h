// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How many columns of a terminal a text takes: CJK and other wide characters two, combining
// marks and other zero-width characters none, every other character one. Column layouts and
// elided paths count in columns, not bytes, or a Japanese folder name shifts every column after
// it and a cut can fall inside a character.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::cli {

// The columns the UTF-8 text takes; a byte that begins no character counts one, as a terminal
// shows it as one replacement mark.
std::size_t DisplayWidth(std::string_view utf8);

// The rows as lines of aligned columns, each as wide as its longest cell (or as `least` gives,
// where it gives more), one blank between; blanks at a line's end dropped.
std::string ColumnsText(const std::vector<std::vector<std::string>>& rows,
                        const std::vector<std::size_t>& least = {});

// The longest end of the text that takes at most that many columns, cut between characters.
std::string LastColumns(std::string_view utf8, std::size_t columns);

// The longest start of the text that takes at most that many columns, cut between characters.
std::string FirstColumns(std::string_view utf8, std::size_t columns);

} // namespace varnholt::cli
