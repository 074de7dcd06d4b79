#pragma once

// The add-job dialog, decided without a toolkit (its texts are in window_texts.h): when its
// notes show, and what "Add backup" makes of the three boxes before the job is added
// (job_actions adds it).

#include <cstdint>
#include <string>

namespace varnholt::ui_model {

// The notes under the boxes warn of what a mirror deletes: they show while "Mirror" is chosen.
inline bool ModeNotesShown(bool mirror) {
    return mirror;
}

struct NewJobInput {
    std::string Source;
    std::string Target;
    std::string Interval;
};

struct NewJobCheck {
    // The folder texts as typed (empty when only blanks were typed), as the boxes show them
    // afterwards, added or not.
    std::string Source;
    std::string Target;
    std::int32_t Interval = 0;
    // Why the job cannot be added; empty when it can.
    std::string Error;
};

// Checks the folders as typed (no blank at either end that names no folder, neither inside the
// other, long enough, full paths) and reads the interval.
NewJobCheck CheckNewJob(const NewJobInput& input);

} // namespace varnholt::ui_model
