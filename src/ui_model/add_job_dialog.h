// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The add-job dialog, decided without a toolkit (its texts are in window_texts.h): when its
// notes show, what "Add backup" makes of the boxes before the job is added (job_actions adds
// it), and the add itself with the job's settings.

#include "jobstore/dm_config.h"
#include "ui_model/window_texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnholt::ui_model {

// The notes under the boxes warn of what a mirror deletes: they show while "Mirror" is chosen.
inline bool ModeNotesShown(bool mirror) {
    return mirror;
}

struct NewJobInput {
    std::string Source;
    std::string Target;
    std::string Interval;
    // Untouched, the dialog's own start value.
    std::string KeepDays{StartKeepDaysText};
    bool Mirror = true;
    // The groups of ExclusionDefaults ticked, in its order; none by default.
    std::vector<bool> Exclusions = {};
};

struct NewJobCheck {
    // The folder texts as typed (empty when only blanks were typed), as the boxes show them
    // afterwards, added or not.
    std::string Source;
    std::string Target;
    std::int32_t Interval = 0;
    int KeepDays = 0;
    // Why the job cannot be added; empty when it can.
    std::string Error;
    // The job was added, its settings written.
    bool Added = false;
};

// Checks the folders as typed (no blank at either end that names no folder, neither inside the
// other, long enough, full paths) and reads the interval (a whole number, IntervalError
// otherwise) and the days versions are kept (a whole number, 0 or more).
NewJobCheck CheckNewJob(const NewJobInput& input);

// "Add backup": checks the input and the target against the other jobs' targets, then asks
// `confirm` (true for Yes), in this order, before a job whose target could not be made now (its
// parent folder is missing), a job whose first run would replace or delete files in its target
// (FirstRunQuestion), and a job that keeps no versions; adds the job and writes its settings. Error
// tells why the job was not added: the check's, or the job store's own refusal; neither Added nor
// Error when an answer was No. The first run's dry walk runs here, on the caller's thread, and
// leaves out what the ticked exclusions do; they are written to the new job's pattern file.
NewJobCheck AddNewJob(TDmConfig& config, const NewJobInput& input,
                      const std::function<bool(std::string_view question)>& confirm);

} // namespace varnholt::ui_model
