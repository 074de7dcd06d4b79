#include "ui_model/colour.h"

#include <algorithm>
#include <cmath>

namespace varnholt::ui_model {
namespace {

double RelativeLuminance(Rgb colour) {
    auto linear = [](int value) {
        double channel = value / 255.0;
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.Red) + 0.7152 * linear(colour.Green) +
           0.0722 * linear(colour.Blue);
}

} // namespace

double ContrastRatio(Rgb first, Rgb second) {
    double a = RelativeLuminance(first);
    double b = RelativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb ReadableTextOn(Rgb background) {
    return ContrastRatio(background, Black) >= ContrastRatio(background, White) ? Black : White;
}

} // namespace varnholt::ui_model
