// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the commands on a backup's versions read from the command line: the moment to go back
// to, and how a moment is shown.

#include "platform/file_system.h"
#include "platform/local_time.h"

#include <optional>
#include <string>
#include <string_view>

namespace varnholt::cli {

// A moment as the user writes it, in local time: "2026-12-13T18:46:00", the seconds or the
// whole time of day may be left out ("2026-12-13T18:46", "2026-12-13"), and a blank may stand
// for the "T". A date alone means its end: the state once the day was over.
struct RestoreTime {
    platform::CalendarTime Local;
    bool WholeDay = false;
    bool operator==(const RestoreTime&) const = default;
};
std::optional<RestoreTime> ParseRestoreTime(std::string_view text);

// The moment of the time: its first second, or for a whole day the first second after it.
platform::UtcTime MomentOf(const RestoreTime& time);

// "2026-12-13 18:46:00" in local time.
std::string LocalTimeText(const platform::UtcTime& time);

} // namespace varnholt::cli
