// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Colours as the window model knows them, without a toolkit: red, green and blue from 0 to 255,
// and how well text reads on a background.

namespace varnholt::ui_model {

struct Rgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb White{255, 255, 255};

// How far apart two colours are to the eye, from 1 (the same) to 21 (black on white), as the
// accessibility guidelines measure it; 4.5 is their least for text.
double ContrastRatio(Rgb first, Rgb second);

// Black or white, whichever reads better on the background.
Rgb ReadableTextOn(Rgb background);

// The colour a text was meant to have (a grey for a note, blue for a link) where it reads on
// the background, else that colour moved toward black or white, as little as it takes to read.
Rgb ReadableOn(Rgb preferred, Rgb background);

} // namespace varnholt::ui_model
