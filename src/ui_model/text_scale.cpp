// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/text_scale.h"

#include <algorithm>

namespace varnholt::ui_model {

int ScaledToText(int pixels, int textPixels) {
    if (pixels <= 0 || textPixels <= 0)
        return pixels;
    // Rounds to nearest by adding half of 11 before dividing: 6 pixels at 16-pixel text gives (96
    // + 5) / 11 = 9. The product is taken in long long, so it cannot overflow.
    const long long scaled =
        (static_cast<long long>(pixels) * textPixels + LayoutTextPixels / 2) / LayoutTextPixels;
    return static_cast<int>(std::max(1LL, scaled));
}

} // namespace varnholt::ui_model
