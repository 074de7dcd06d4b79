// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/folder_overlap.h"

#include "platform/name_order.h"
#include "platform/path_text.h"

namespace varnholt {
namespace {

using platform::AddSeparator;
using platform::PathToText;

// Whether the real folder `inner` is `outer` or lies below it.
bool WithinFolder(const PathString& inner, const PathString& outer, bool ignoreCase) {
    // Both paths get a final separator first, so "/data/a" is not taken to lie within "/data/ab":
    // "/data/ab/" does not start with "/data/a/". A folder still counts as within itself, since
    // "/data/a/" starts with itself.
    const PathString in = AddSeparator(inner);
    const PathString out = AddSeparator(outer);
    if (!ignoreCase)
        return in.starts_with(out);
    return platform::FoldNameCase(in).starts_with(platform::FoldNameCase(out));
}

} // namespace

bool RealFolderWithin(const PathString& Inner, const PathString& Outer) {
    // The exact comparison comes first. The case-folded one counts only where
    // FolderIgnoresCase(Outer) holds, so on a file system that keeps case, "/Data/x" is not within
    // "/data".
    if (WithinFolder(Inner, Outer, false))
        return true;
    return WithinFolder(Inner, Outer, true) && platform::FolderIgnoresCase(Outer);
}

std::string FolderOverlap(const PathString& Source, const PathString& Target) {
    const PathString source = platform::RealPath(Source);
    const PathString target = platform::RealPath(Target);
    bool targetInside = WithinFolder(target, source, false);
    bool sourceInside = WithinFolder(source, target, false);
    // The file systems are asked only when letter case is all that keeps the two apart.
    if (!targetInside && !sourceInside &&
        (WithinFolder(target, source, true) || WithinFolder(source, target, true)) &&
        (platform::FolderIgnoresCase(source) || platform::FolderIgnoresCase(target))) {
        // Both directions are taken again with case folded. For "/Data" and "/data" on a file
        // system that ignores case, both become true and the pair is reported as one folder.
        targetInside = WithinFolder(target, source, true);
        sourceInside = WithinFolder(source, target, true);
    }
    // Each lies within the other only when the two paths are equal once a separator is added.
    if (targetInside && sourceInside)
        return "source and target are the same folder: " + PathToText(source);
    if (targetInside)
        return std::string(TargetInsideSourceText) + ": " + PathToText(target);
    if (sourceInside)
        return std::string(SourceInsideTargetText) + ": " + PathToText(source);
    return {};
}

} // namespace varnholt
