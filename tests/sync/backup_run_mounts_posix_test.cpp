// SPDX-License-Identifier: GPL-3.0-or-later
// Whole job runs onto the file systems people really back up to, mounted for real: the old
// files of a run move into the store there, keep their bytes and times, and a restore brings
// the backup back as it was before the run.

#include "support/mounted_file_system.h"
#include "sync/backup_run.h"
#include "sync/restore.h"
#include "sync/sync_folders.h"
#include "sync/version_listing.h"
#include "sync/version_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace varnholt {
namespace {

using namespace varnholt::test;

struct MountRunCase {
    std::string Name;
    MountKind Kind;
    std::int64_t TimeStepNs; // the steps in which the file system keeps a file's time
};

void PrintTo(const MountRunCase& c, std::ostream* out) {
    *out << c.Name;
}

constexpr std::int64_t FirstRun = 1'800'000'000;

// A file of a tree: its bytes and its time. A folder has neither.
struct Entry {
    bool IsFolder = false;
    std::string Content;
    std::int64_t ModifiedNs = 0;
};
using Tree = std::map<std::string, Entry>;

Tree TreeAt(const std::string& root) {
    Tree tree;
    for (const std::string& name : TreeOf(root)) {
        if (name.starts_with(std::string(ReservedFolderName) + "/"))
            continue;
        if (name.ends_with('/'))
            tree[name] = {true, "", 0};
        else
            tree[name] = {false, ReadFile(Below(root, name)), ModifiedNs(Below(root, name))};
    }
    return tree;
}

// The entries in which two trees differ, each time taken within the file system's step.
std::vector<std::string> Differences(const Tree& found, const Tree& expected, std::int64_t step) {
    std::vector<std::string> differences;
    for (const auto& [name, entry] : expected) {
        auto there = found.find(name);
        if (there == found.end())
            differences.push_back(name + " is missing");
        else if (there->second.IsFolder != entry.IsFolder || there->second.Content != entry.Content)
            differences.push_back(name + " differs");
        else if (std::llabs(there->second.ModifiedNs - entry.ModifiedNs) >= step)
            differences.push_back(name + " has the time " +
                                  std::to_string(there->second.ModifiedNs) + ", not " +
                                  std::to_string(entry.ModifiedNs));
    }
    for (const auto& [name, entry] : found)
        if (!expected.contains(name))
            differences.push_back(name + " is there too");
    return differences;
}

// The files that the change below replaces, and those it deletes (a rename among them).
const std::vector<std::string> Replaced = {"replace/a.txt", "replace/b.bin"};
const std::vector<std::string> Deleted = {"delete-me.txt", "gone/x.txt", "gone/deep/y.txt",
                                          "docs/old name.txt"};

class BackupRunMountTest : public EngineTest, public ::testing::WithParamInterface<MountRunCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        unsigned n = 0;
        for (const char* name :
             {"keep.txt", "replace/a.txt", "replace/b.bin", "delete-me.txt", "gone/x.txt",
              "gone/deep/y.txt", "docs/old name.txt", "docs/report.txt"}) {
            ++n;
            Write(name, Pattern(1000 + 300 * n, n));
        }
    }

    // A source file with bytes of its own and a time with odd nanoseconds, which no file
    // system here keeps whole.
    void Write(const std::string& name, const std::string& content) {
        WriteFile(Below(Source, name), content);
        SetModifiedExactly(Below(Source, name), 1'700'000'001 + 7 * ++Written, 123'456'789);
    }

    BackupResult Run(std::int64_t seconds) {
        BackupRequest request;
        request.Source = Source;
        request.Target = Target;
        request.Flags = SyncMirror;
        request.JobId = 1;
        request.Now = [seconds] { return UtcTime{seconds, 0}; };
        SyncProgress.RunLog.Clear();
        return RunBackup(request);
    }

    const std::string Source = Temp / "source";
    std::string Target;
    int Written = 0;
};

TEST_P(BackupRunMountTest, TheSecondRunKeepsWhatItReplacesAndDeletesAndARestoreBringsItBack) {
    const std::int64_t step = GetParam().TimeStepNs;
    MountedFileSystem mount(GetParam().Kind);
    if (!mount.Unavailable().empty())
        GTEST_SKIP() << mount.Unavailable();
    Target = mount.Path() + "/backup";
    ASSERT_EQ(Run(FirstRun).Outcome, BackupOutcome::Done) << SyncProgress.RunLog.Get();
    const Tree first = TreeAt(Source);
    ASSERT_EQ(Differences(TreeAt(Target), first, step), std::vector<std::string>{});
    // The times the backup files have there, which their versions must keep.
    const Tree backup = TreeAt(Target);

    Write("replace/a.txt", Pattern(5000, 91));
    Write("replace/b.bin", Pattern(10, 92));
    stdfs::remove(Below(Source, "delete-me.txt"));
    stdfs::remove_all(Below(Source, "gone"));
    stdfs::rename(Below(Source, "docs/old name.txt"), Below(Source, "docs/new name.txt"));
    const BackupResult second = Run(FirstRun + 3600);

    EXPECT_EQ(second.Outcome, BackupOutcome::Done) << SyncProgress.RunLog.Get();
    EXPECT_EQ(Differences(TreeAt(Target), TreeAt(Source), step), std::vector<std::string>{});
    std::vector<std::string> kept = Replaced;
    kept.insert(kept.end(), Deleted.begin(), Deleted.end());
    for (const std::string& path : kept) {
        SCOPED_TRACE(path);
        const std::vector<KeptVersion> versions = ListVersions(Target, Native(path));
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(ReadFile(versions[0].File), backup.at(path).Content);
        EXPECT_EQ(ModifiedNs(versions[0].File), backup.at(path).ModifiedNs);
    }
    const std::string restored = Temp / "restored";
    const RestoreOutcome outcome = RestoreState(Target, UtcTime{FirstRun + 3600, 0}, restored);
    EXPECT_EQ(outcome.Failures, std::vector<std::string>{});
    EXPECT_EQ(Differences(TreeAt(restored), first, step), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, BackupRunMountTest,
                         ::testing::Values(
                             // ntfs-3g keeps 100 ns steps.
                             MountRunCase{"ntfs", MountKind::Ntfs, 100},
                             // exfat-fuse, SFTP and Samba (through smbnetfs) keep whole
                             // seconds.
                             MountRunCase{"exfat", MountKind::Exfat, 1'000'000'000},
                             MountRunCase{"sftp", MountKind::Sftp, 1'000'000'000},
                             MountRunCase{"samba", MountKind::Samba, 1'000'000'000}),
                         CaseName());

} // namespace
} // namespace varnholt
