// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/target_probe.h"

#include "platform/path_text.h"
#include "sync/file_copy.h"

namespace varnholt {

const platform::TargetCapabilities& TargetCapabilityCache::For(const PathString& Folder,
                                                               std::uint64_t Device) {
    // The cache is keyed by device number alone, so every later folder of one file system is
    // answered from the map without a probe.
    auto known = Known.find(Device);
    if (known != Known.end())
        return known->second;
    platform::TargetCapabilities found;
    PathString probeFile = CopyTempPathBeside(platform::JoinPath(Folder, "probe"));
    // A failed probe is not stored: the default Unknown is returned by reference, and the next
    // folder of that device probes again.
    if (platform::ProbeTargetCapabilities(probeFile, found))
        return Unknown;
    return Known.emplace(Device, found).first->second;
}

const platform::TargetCapabilities& TargetCapabilityCache::GuessFor(const PathString& Folder,
                                                                    std::uint64_t Device) {
    auto known = Known.find(Device);
    if (known != Known.end())
        return known->second;
    platform::TargetCapabilities found;
    // GuessFor fills the same map as For, so whichever of the two first answers for a device fixes
    // the answer both give afterwards.
    if (platform::GuessTargetCapabilities(Folder, found))
        return Unknown;
    return Known.emplace(Device, found).first->second;
}

} // namespace varnholt
