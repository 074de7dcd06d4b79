// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/elided_text.h"

#include <vector>

namespace varnholt::ui_model {
namespace {

// Where each character begins, and the end: a cut never splits one.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

} // namespace

std::string ElideMiddle(std::string_view text, int room, const TextMeasure& measure) {
    if (measure(text) <= room)
        return std::string(text);
    const std::vector<std::size_t> starts = CharacterStarts(text);
    const std::size_t count = starts.size() - 1;
    const auto keeping = [&](std::size_t kept) {
        const std::size_t head = (kept + 1) / 2;
        const std::size_t tail = kept / 2;
        return std::string(text.substr(0, starts[head])) + std::string(Ellipsis) +
               std::string(text.substr(starts[count - tail]));
    };
    // The most characters that fit: more never takes less room.
    std::size_t fits = 0;
    std::size_t over = count;
    while (over - fits > 1) {
        const std::size_t middle = fits + (over - fits) / 2;
        if (measure(keeping(middle)) <= room)
            fits = middle;
        else
            over = middle;
    }
    return keeping(fits);
}

} // namespace varnholt::ui_model
