// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/deletion_check.h"

#include "cli/progress_display.h"
#include "sync/folder_tree.h"
#include "sync/sync_folders.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

namespace varnholt::cli {

// Exactly half does not ask. With 500 of 1,000 entries, 1000 > 1000 is false. With 600 of 1,000 it
// asks; with 1,001 of a million it asks through ManyDeletions.
bool AsksBeforeMirror(std::int64_t deletions, std::int64_t targetEntries) {
    return deletions > ManyDeletions || deletions * 2 > targetEntries;
}

std::string DeletionQuestion(const ActionTally& tally, std::int64_t targetEntries) {
    return "This mirror would delete " + std::to_string(tally.DeletedFiles) + " files and " +
           std::to_string(tally.DeletedFolders) + " folders (" +
           std::to_string(tally.DeletedEntries()) + " of the target's " +
           std::to_string(targetEntries) + " entries). Go on? [y/N] ";
}

bool SaysYes(const std::string& answer) {
    std::string word;
    // Whitespace anywhere is dropped and letters are lowered, so " Y e s\n" reads as "yes". An
    // empty answer reads as "", so a bare Enter means no.
    for (char c : answer)
        if (!std::isspace(static_cast<unsigned char>(c)))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "y" || word == "yes";
}

bool ConfirmDeletions(const PathString& source, const PathString& target, std::uint8_t flags,
                      Streams streams, ActionTally& tally, const ExcludeRules* excludes) {
    // Reset first, so a reused tally does not add onto an earlier run's counts.
    tally = {};
    // A counting pass through SyncFolders: each action it reports goes into tally and is not
    // carried out, as the header's dry run describes.
    SyncOptions counting{[&tally](const SyncAction& action) { tally.Add(action); }, true};
    counting.Excludes = excludes;
    ClearProgress();
    {
        // The block ends the progress display before the question is written, so the prompt stands
        // alone on Out.
        ProgressDisplay display(streams);
        SyncFolders(source, target, flags, counting);
    }
    if (tally.DeletedEntries() == 0)
        return true;
    // The target is walked only when something would be deleted.
    TreeCount held = CountFolderTree(target);
    std::int64_t entries = held.Files + held.Folders;
    if (!AsksBeforeMirror(tally.DeletedEntries(), entries))
        return true;
    streams.Out << DeletionQuestion(tally, entries) << std::flush;
    std::string answer;
    // No input stream, or input already at its end, counts as no. The newline closes the
    // unanswered prompt line.
    if (streams.In == nullptr || !std::getline(*streams.In, answer)) {
        streams.Out << '\n';
        return false;
    }
    return SaysYes(answer);
}

} // namespace varnholt::cli
