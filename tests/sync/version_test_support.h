// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the version store's suites share: a backup target in a fresh temporary folder, files
// put there with times of their own, and a tree's state to compare, file by file.

#include "sync/sync_test_support.h"
#include "sync/version_manifest.h"
#include "sync/version_store.h"

#include <functional>
#include <map>
#include <string>

namespace varnholt::test {

// Every file of a tree by its content's hash, size and time, and every folder; the store
// itself is left out.
using TreeState = std::map<std::string, std::string>;

inline TreeState StateOf(const std::string& root) {
    TreeState state;
    for (const std::string& name : TreeOf(root)) {
        if (name.starts_with(std::string(ReservedFolderName) + "/"))
            continue;
        if (name.ends_with('/')) {
            state[name] = "folder";
            continue;
        }
        std::string content = ReadFile(Below(root, name));
        state[name] = std::to_string(std::hash<std::string>{}(content)) + " " +
                      std::to_string(content.size()) + " " +
                      std::to_string(ModifiedNs(Below(root, name)));
    }
    return state;
}

// A path below the target ('/' between the levels) in the walk's form.
inline PathString Native(const std::string& path) {
    return FromManifestPath(path);
}

class VersionStoreFixture : public EngineTest {
protected:
    // A backup file with its content and a time of its own (in Windows' steps of 100 ns).
    void Put(const std::string& path, const std::string& content) {
        WriteFile(Below(Target, path), content);
        SetModifiedExactly(Below(Target, path), 1'700'000'000 + ++Written * 1000, 123'456'700);
    }

    const std::string Target = Temp / "target";
    std::int64_t Written = 0;
};

} // namespace varnholt::test
