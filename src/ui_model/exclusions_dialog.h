// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The exclusions dialog of a job, decided without a toolkit: the job's patterns one a line as
// its file holds them, the check box of its delete-excluded setting, each line that cannot be
// used named as it is typed, and the save through the job's pattern file. The live count of
// what the patterns leave out is left_out_count.h's.

#include <cstdint>
#include <string>
#include <string_view>

namespace varnholt::ui_model {

// The time the count waits after the last edit before it walks the source anew.
inline constexpr int ExclusionsCountDelayMs = 400;

// What the dialog works on.
struct ExclusionsSubject {
    std::string JobFile;
    std::int32_t JobId = 0;
    std::string Source;
    // The pattern file's lines as the box shows them, and the setting.
    std::string Text;
    bool DeleteExcluded = false;
};

// The job's patterns and setting; Error tells why they cannot be edited (the file is there but
// cannot be read), and then nothing else is set.
struct ExclusionsRead {
    ExclusionsSubject Subject;
    std::string Error;
};
ExclusionsRead ReadExclusions(const std::string& jobFile, std::int32_t id,
                              const std::string& source);

// The dialog's caption: "Exclusions of backup #ID".
std::string ExclusionsCaption(std::int32_t id);

// Each line of the text that cannot be used as a pattern, named with its number and why, one a
// line; "" when every line can be used.
std::string BadLinesText(std::string_view text);

// "Save": refuses a text with a line that cannot be used; otherwise writes the job's pattern
// file anew (the job file's lock held, as every front end writes it). Why nothing was saved,
// or "".
std::string SaveExclusions(const ExclusionsSubject& subject, std::string_view text,
                           bool deleteExcluded);

} // namespace varnholt::ui_model
