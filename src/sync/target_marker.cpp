// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/target_marker.h"

#include "platform/machine_identity.h"
#include "platform/replacing_file.h"
#include "sync/version_store.h"
#include "util/line_escape.h"

#include <charconv>
#include <string_view>

namespace varnholt {
namespace {

namespace fs = platform;

constexpr std::string_view MarkerName = "marker";
constexpr std::string_view JobKey = "job";
constexpr std::string_view MachineKey = "machine";
constexpr std::string_view UserKey = "user";
constexpr std::string_view SourceKey = "source";

// Each field becomes one "key = value" line ending in a line break, with the value passed through
// EscapeLine; TakeLine splits such a line at its first " = " and unescapes the rest.
void AddLine(std::string& text, std::string_view key, std::string_view value) {
    text.append(key).append(" = ").append(EscapeLine(value)).append("\n");
}

// Takes one "key = value" line into the marker; false for a line of no known key.
bool TakeLine(std::string_view line, TargetMarker& marker, bool& hasJob) {
    // The split is at the first " = ", and no key holds one, so a " = " inside a value stays part
    // of that value.
    std::size_t equals = line.find(" = ");
    if (equals == std::string_view::npos)
        return false;
    std::string_view key = line.substr(0, equals);
    std::string value = UnescapeLine(line.substr(equals + 3));
    // A later line of any known key overrides an earlier one, so with two job lines the last
    // decides both JobId and hasJob.
    if (key == JobKey) {
        auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), marker.JobId);
        // The job counts only when from_chars reads the whole value as a number: "12" gives 12,
        // but "12x" or an empty value leaves hasJob false.
        hasJob = error == std::errc() && end == value.data() + value.size();
    } else if (key == MachineKey) {
        marker.Machine = value;
    } else if (key == UserKey) {
        marker.User = value;
    } else if (key == SourceKey) {
        marker.Source = value;
    } else {
        return false;
    }
    return true;
}

} // namespace

// The marker file lies in the same reserved folder as the version store's "versions" folder.
PathString MarkerPath(const PathString& target) {
    return fs::JoinPath(StoreFolder(target), PathString(MarkerName));
}

TargetMarker MarkerOfThisMachine(std::int32_t jobId, const PathString& source) {
    return {jobId, fs::MachineName(), fs::UserName(), source};
}

std::string MarkerText(const TargetMarker& marker) {
    std::string text;
    AddLine(text, JobKey, std::to_string(marker.JobId));
    AddLine(text, MachineKey, marker.Machine);
    AddLine(text, UserKey, marker.User);
    AddLine(text, SourceKey, marker.Source);
    return text;
}

std::optional<TargetMarker> ParseMarker(const std::string& text) {
    TargetMarker marker;
    bool hasJob = false;
    ForEachLine(text, [&](std::string_view line) {
        // Lines of a later version of this program are passed over.
        TakeLine(line, marker, hasJob);
        return true;
    });
    // Without a readable job line the text is no marker, whatever else it holds; machine, user and
    // source may be left empty.
    if (!hasJob)
        return std::nullopt;
    return marker;
}

std::optional<TargetMarker> ReadMarker(const PathString& target) {
    std::string text;
    // A failed read gives no marker, as does text with no job line.
    if (fs::ReadWholeFile(MarkerPath(target), text))
        return std::nullopt;
    return ParseMarker(text);
}

std::error_code WriteMarker(const PathString& target, const TargetMarker& marker) {
    // The reserved folder is made first because WriteMarker may run on a target whose version
    // store has not made it yet.
    if (std::error_code error = fs::CreateFolderPath(StoreFolder(target)))
        return error;
    // Hidden only to keep it out of the user's sight: no reason to fail the run.
    fs::HideEntry(StoreFolder(target));
    return fs::ReplaceFileContent(MarkerPath(target), MarkerText(marker));
}

bool SameOwner(const TargetMarker& a, const TargetMarker& b) {
    return a.JobId == b.JobId && a.Machine == b.Machine && a.Source == b.Source;
}

std::string OwnerText(const TargetMarker& marker) {
    return "job " + std::to_string(marker.JobId) + " (" + marker.User + "@" + marker.Machine +
           ", source " + fs::PathToText(marker.Source) + ")";
}

} // namespace varnholt
