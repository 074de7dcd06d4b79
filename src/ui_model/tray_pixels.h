// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's small pictures as pixels, without a toolkit, so that every view draws the same
// figure: the tray icon's two blink images and its failed image, and a failed job's mark. Each
// is 16 by 16 pixels, row by row from the top, as 0xAARRGGBB (alpha 0 is see-through). Also
// which of the tray's images shows, and its tooltip.

#include "ui_model/job_outcomes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

inline constexpr int PictureSize = 16;
using Picture = std::array<std::uint32_t, PictureSize * PictureSize>;

// Image 0: a green tile with four white strokes to a hollow white square in the middle. Image 1:
// its negative inside the rim, a white field with the strokes and the square filled in green, so
// that the blink shows from afar. FailedTrayImage (2): image 0 with the failure mark small in
// its lower right corner.
Picture TrayPicture(int image);

// A red disc with a white rim and a white exclamation mark.
Picture FailureMarkPicture();
// A held job's mark: an amber disc with a white rim and the two white bars of a pause.
Picture HeldMarkPicture();

// The tray icon: images 0 and 1 alternate at each tick while a backup runs; after a failed run,
// the failed image until that job runs again; else image 0. Its tooltip is TrayToolTipText.
inline constexpr int FailedTrayImage = 2;
struct TrayState {
    int Image = 0;
    std::string ToolTip;
};
TrayState TrayStateOf(bool running, std::int32_t tick, std::string_view threadStatus,
                      std::int64_t files, const JobOutcomes& outcomes, int heldJobs = 0,
                      bool paused = false);

} // namespace varnholt::ui_model
