// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_model/exclusion_defaults.h"

namespace varnholt::ui_model {

// The table is built on the first call and the same vector is returned after that. Its order is
// the order in which TickedPatterns reads its flags, so the boxes built from it must keep that
// order.
const std::vector<ExclusionDefault>& ExclusionDefaults() {
    static const std::vector<ExclusionDefault> defaults{
        {"Caches", "ChkCaches", {".cache/", "Cache/", "__pycache__/"}},
        {"Trash", "ChkTrash", {".Trash-*/", ".local/share/Trash/", "$RECYCLE.BIN/"}},
        {"Temporary files", "ChkTemporary", {"*.tmp", "*.temp", "~$*", "*.swp"}},
        {"The system's thumbnails",
         "ChkThumbnails",
         {".thumbnails/", ".cache/thumbnails/", "Thumbs.db", ".DS_Store"}},
    };
    return defaults;
}

std::string JoinedPatterns(const ExclusionDefault& group) {
    std::string text;
    for (std::string_view pattern : group.Patterns)
        text += (text.empty() ? "" : "  ") + std::string(pattern);
    return text;
}

std::vector<std::string> TickedPatterns(const std::vector<bool>& ticked) {
    std::vector<std::string> patterns;
    const std::vector<ExclusionDefault>& defaults = ExclusionDefaults();
    // Flags past the last group are ignored, and a group with no flag counts as unticked. Ticking
    // groups 0 and 2 gives the three cache patterns, then the four temporary ones, in table order,
    // with nothing merged.
    for (std::size_t i = 0; i < defaults.size() && i < ticked.size(); ++i)
        if (ticked[i])
            patterns.insert(patterns.end(), defaults[i].Patterns.begin(),
                            defaults[i].Patterns.end());
    return patterns;
}

} // namespace varnholt::ui_model
