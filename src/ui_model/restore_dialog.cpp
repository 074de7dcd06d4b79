// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/restore_dialog.h"

#include "jobstore/date_time_text.h"
#include "sync/restore.h"
#include "ui_model/window_texts.h"

#include <filesystem>

namespace varnholt::ui_model {

std::vector<RunChoice> RunChoicesOf(const std::vector<RunSummary>& runs,
                                    const platform::DateTimeFormats& formats) {
    std::vector<RunChoice> choices;
    // Runs are taken from last to first, so the last summary in `runs` becomes the first choice.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        double local = 0;
        // The UTC time is turned into local time and encoded as a date number for FormatDateTime.
        // The choice itself keeps the UTC time, which is what the restore needs.
        platform::EncodeDateTime(platform::LocalOfUtc(run->Time), local);
        choices.push_back({run->Time, RunChoiceText(FormatDateTime(local, formats), run->Replaced,
                                                    run->Deleted, run->Added)});
    }
    return choices;
}

RestoreResult RestoreInto(const std::string& target, const UtcTime& time,
                          const std::string& destination) {
    // Empty and relative destinations are refused before RestoreState is called, so nothing is
    // written for them.
    if (destination.empty())
        return {false, std::string(NoRestoreFolderError)};
    // A relative folder would be wherever the program happened to start.
    if (!std::filesystem::path(destination).is_absolute())
        return {false, std::string(RestoreFolderNotFullError)};
    // The result is Ok only when no file failed. Either way the text gives the count of files
    // written and the failures.
    const RestoreOutcome outcome = RestoreState(target, time, destination);
    return {outcome.Failures.empty(),
            RestoredText(outcome.FilesWritten, destination, outcome.Failures)};
}

} // namespace varnholt::ui_model
