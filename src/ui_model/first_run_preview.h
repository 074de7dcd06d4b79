// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the first run of a new job would do to a target that already holds files: the dialog
// asks before such a job is added, since a folder picked by mistake would lose its files to a
// mirror, or have them overwritten by a copy.

#include "sync/exclude_rules.h"
#include "sync/target_marker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varnholt::ui_model {

struct FirstRunPreview {
    bool Mirror = true;
    // The marker of the job that backs up into the target already (of this or another
    // machine): the new job's runs would be held for it.
    std::optional<TargetMarker> Marker;
    std::int64_t Replaced = 0;
    std::int64_t Deleted = 0;            // files, those in deleted folders included
    std::vector<std::string> FirstPaths; // below the target, those that would go first
    // False where the dry run was left out (a backup was running): the counts are not known.
    bool Planned = true;
};

// Looks into the target by a dry run of the job's first run (the real folders, nothing
// changed). Nothing when the target is missing or holds nothing of the user's: then the first
// run loses nothing. The dry run leaves out what the job's patterns (`excludes`, may be null)
// do, as its runs will; it is skipped where the source is not there, and where `plan` is false. It
// counts and logs in the run progress that the backups share, and gives back the counters and the
// log as they were: the caller makes sure that no backup runs meanwhile.
std::optional<FirstRunPreview> PreviewFirstRun(const std::string& source, const std::string& target,
                                               bool mirror, bool plan = true,
                                               const ExcludeRules* excludes = nullptr);

// The question before such a job is added, or "" when there is nothing to ask: a copy asks
// only when it would replace files, a mirror when it would replace or delete any, and a target
// that holds another job's marker always; without a plan, a target that holds files asks.
std::string FirstRunQuestion(const FirstRunPreview& preview, const std::string& target);

} // namespace varnholt::ui_model
