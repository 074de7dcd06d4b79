// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/colour.h"

#include <algorithm>
#include <cmath>

namespace varnholt::ui_model {
namespace {

double RelativeLuminance(Rgb colour) {
    auto linear = [](int value) {
        double channel = value / 255.0;
        // sRGB linearisation: the low range is linear, the rest follows a 2.4 power curve;
        // luminance then weights green most and blue least.
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red) + 0.7152 * linear(colour.Green) +
           0.0722 * linear(colour.Blue);
}

} // namespace

double ContrastRatio(Rgb first, Rgb second) {
    double a = RelativeLuminance(first);
    double b = RelativeLuminance(second);
    // The lighter over the darker, each raised by 0.05: black on white gives 1.05 / 0.05 = 21, and
    // a colour on itself gives 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb ReadableTextOn(Rgb background) {
    // A tie goes to black.
    return ContrastRatio(background, Black) >= ContrastRatio(background, White) ? Black : White;
}

Rgb ReadableOn(Rgb preferred, Rgb background) {
    constexpr double Least = 4.5;
    const Rgb toward = ReadableTextOn(background);
    auto mixed = [&](int step) {
        // Step s moves each channel s/16 of the way, in integer division; step 0 is the preferred
        // colour itself.
        auto channel = [step](int from, int to) { return from + (to - from) * step / 16; };
        return Rgb{channel(preferred.Red, toward.Red), channel(preferred.Green, toward.Green),
                   channel(preferred.Blue, toward.Blue)};
    };
    for (int step = 0; step < 16; ++step)
        if (ContrastRatio(mixed(step), background) >= Least)
            return mixed(step);
    // When no step below 16 reaches 4.5, plain black or white is used.
    return toward;
}

} // namespace varnholt::ui_model
