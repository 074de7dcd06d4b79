// SPDX-License-Identifier: GPL-3.0-or-later
// Backups onto the file systems people really back up to, mounted for real: NTFS through
// ntfs-3g, exFAT through exfat-fuse, SFTP through sshfs, a Samba share through smbnetfs. The probe
// finds what each keeps, and a copy there compares as the same file as its source, run after run,
// while a real change of the source is still seen.

#include "platform/target_capabilities.h"
#include "support/mounted_file_system.h"
#include "support/tree_listing.h"
#include "sync/compare.h"
#include "sync/copies_in_flight.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/sync_folders.h"
#include "sync/sync_test_support.h"
#include "sync/target_probe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace varnholt {
namespace {

using namespace varnholt::test;
using platform::TargetCapabilities;

struct MountCase {
    std::string Name;
    MountKind Kind;
    std::int32_t KeptAttributes;
    std::int64_t TimeStepNs;
    bool IgnoresCase;
    bool KeepsTimeOfOpenFile = true;
};

void PrintTo(const MountCase& c, std::ostream* out) {
    *out << c.Name;
}

class TargetMountTest : public EngineTest, public ::testing::WithParamInterface<MountCase> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Mount = std::make_unique<MountedFileSystem>(GetParam().Kind);
        if (!Mount->Unavailable().empty())
            GTEST_SKIP() << Mount->Unavailable();
    }

    void TearDown() override {
        Mount.reset();
        EngineTest::TearDown();
    }

    // The capabilities of the mount, found the way the walk finds them.
    TargetCapabilities Probe() {
        TargetCapabilityCache cache;
        TZanFileList target(Mount->Path());
        return cache.For(Mount->Path(), target.Identity().Device);
    }

    std::unique_ptr<MountedFileSystem> Mount;
};

std::string Describe(const TargetCapabilities& caps) {
    std::ostringstream text;
    text << std::oct << caps.KeptAttributes << std::dec << "|" << caps.TimeStepNs << "|"
         << (caps.TimesRoundUp ? "up" : "down") << "|" << (caps.IgnoresCase ? "any" : "exact")
         << " case|time of an open file " << (caps.KeepsTimeOfOpenFile ? "kept" : "lost")
         << "|given times " << (caps.KeepsGivenTimes ? "kept" : "lost");
    return text.str();
}

TEST_P(TargetMountTest, TheProbeFindsWhatTheFileSystemKeepsAlsoForTheUnprivilegedUser) {
    MountCase expected = GetParam();
    TargetCapabilities wanted;
    wanted.KeptAttributes = expected.KeptAttributes;
    wanted.TimeStepNs = expected.TimeStepNs;
    wanted.IgnoresCase = expected.IgnoresCase;
    wanted.KeepsTimeOfOpenFile = expected.KeepsTimeOfOpenFile;

    EXPECT_EQ(Describe(Probe()), Describe(wanted));
    EXPECT_EQ(RunUnprivileged(Mount->Path(), [&] { return Describe(Probe()); }), Describe(wanted));
    EXPECT_EQ(TreeOf(Mount->Path()), std::set<std::string>{}); // no probe file left
}

TEST_P(TargetMountTest, ARunCopiesSeveralFilesAtOnceThereAndOneAtATimeOnTheLocalDisk) {
    const int chosenForTheTests = DefaultTransfers.exchange(0);
    EXPECT_FALSE(platform::OnLocalDisk(Mount->Path()));
    EXPECT_EQ(TransfersFor(0, Mount->Path()), NetworkTransfers);
    EXPECT_TRUE(platform::OnLocalDisk(Temp.Path()));
    EXPECT_EQ(TransfersFor(0, Temp.Path()), LocalDiskTransfers);
    EXPECT_EQ(TransfersFor(3, Temp.Path()), 3) << "asked for";
    DefaultTransfers = chosenForTheTests;
}

// One source file: its name, content, permission bits and time.
struct SourceFile {
    const char* Name;
    std::size_t Size;
    unsigned Mode;
    std::int64_t Seconds;
    long Nanoseconds;
};

TEST_P(TargetMountTest, ACopyThereIsTheSameFileAsItsSourceAfterARemountAndAChangeIsSeen) {
    const SourceFile files[] = {
        {"private.txt", 10, 0600, 1614834367, 891234567}, // odd second, odd nanoseconds
        {"shared.txt", 2000, 0644, 1614834368, 0},
        {"tool.sh", 30, 0755, 1700000001, 999999999},
        {"read-only.txt", 40, 0444, 1600000000, 500000000},
        {"Photo.JPG", 50000, 0640, 1650000003, 1},
        {"empty", 0, 0600, 1614834369, 123},
        {"1975.txt", 5, 0644, 157766403, 0}, // before the packed form's years
    };
    std::string source = Temp / "source";
    for (const SourceFile& file : files) {
        std::string path = Below(source, file.Name);
        WriteFile(path, Pattern(file.Size));
        ChangeMode(path, file.Mode);
        SetModifiedExactly(path, file.Seconds, file.Nanoseconds);
    }
    TargetCapabilities caps = Probe();
    for (const SourceFile& file : files)
        ASSERT_TRUE(CopyFileData(Below(source, file.Name), Below(Mount->Path(), file.Name), caps));
    TZanFileList sources(source);
    // As the next run sees the copies, and as it sees them on a drive plugged in again, with
    // nothing of the copy cached any more.
    for (bool remounted : {false, true}) {
        if (remounted)
            Mount->Remount();
        TZanFileList backups(Mount->Path());
        ASSERT_EQ(backups.Count(), sources.Count());
        for (std::size_t i = 0; i < sources.Count(); ++i) {
            SCOPED_TRACE(sources[i].Name + (remounted ? ", remounted" : ""));
            EXPECT_EQ(CompareFileObj(sources[i], backups[i], caps), 0);
            EXPECT_EQ(ReadFile(Below(Mount->Path(), backups[i].Name)),
                      ReadFile(Below(source, sources[i].Name)));
            // exfat-fuse shows a time before 1980 as it was set until the drive is mounted
            // again, and then as 1980, which the probe therefore cannot see: such a file is
            // copied once more after each mount there.
            bool early = sources[i].ExactTime.Seconds < 315532800;
            if (!(remounted && early && GetParam().Kind == MountKind::Exfat)) {
                EXPECT_FALSE(FileObjDiffers(sources[i], backups[i], caps));
            }
        }
    }

    TZanFileList backups(Mount->Path());
    // A change of size, or of time beyond the target's step, is still a change.
    TZanFileObj grown = sources[0];
    grown.Size += 1;
    TZanFileObj touched = sources[0];
    touched.ExactTime.Seconds += 3;
    EXPECT_TRUE(FileObjDiffers(grown, backups[0], caps));
    EXPECT_TRUE(FileObjDiffers(touched, backups[0], caps));
}

TEST_P(TargetMountTest, ACaseOnlyTwinIsOneEntryExactlyWhereTheFileSystemFoldsCase) {
    WriteFile(Temp / "source/DOCS/a.txt", "a");
    stdfs::create_directory(Mount->Path() + "/docs");
    TZanFileList sources(Temp / "source");
    TZanFileList backups(Mount->Path());
    ASSERT_EQ(sources.Count(), 1u);
    ASSERT_EQ(backups.Count(), 1u);
    EXPECT_EQ(CompareFileObj(sources[0], backups[0], Probe()) == 0, GetParam().IgnoresCase);
}

// Case twins inside a folder new to the backup, copied with copies in flight: where the target
// keeps one name for both, the first is copied whole and the second fails with its line,
// every time, and never are two copies in flight onto one file.
TEST_P(TargetMountTest, CaseTwinsInANewFolderAreBothKeptOrTheFirstWholeAndTheSecondTold) {
    const bool folds = GetParam().IgnoresCase;
    const std::string source = Temp / "source";
    constexpr int Pairs = 6;
    auto name = [](int pair, bool upper) {
        return "new/" + std::string(upper ? "FAQ" : "faq") + std::to_string(pair) + ".html";
    };
    for (int pair = 0; pair < Pairs; ++pair)
        for (bool upper : {true, false})
            WriteFile(Below(source, name(pair, upper)),
                      Pattern(300000, static_cast<unsigned>(pair * 2 + (upper ? 1 : 0))));
    const std::string target = Mount->Path() + "/backup";
    SyncOptions options;
    options.Transfers = 8;

    const bool ok = SyncFolders(source, target, SyncMirror, options);

    std::string twinLines;
    for (int pair = 0; pair < Pairs; ++pair)
        twinLines += "cannot copy " + Below(source, name(pair, false)) + ": " +
                     Below(source, name(pair, true)) +
                     " has the same name but for letter case, and the target keeps only one of "
                     "them\r\n";
    EXPECT_EQ(ok, !folds);
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              folds ? twinLines + "-1 ||| " + source + " ||| " + target + "\r\n" : "");
    for (int pair = 0; pair < Pairs; ++pair) {
        EXPECT_TRUE(ReadFile(Below(target, name(pair, true))) ==
                    ReadFile(Below(source, name(pair, true))))
            << pair;
        if (!folds) {
            EXPECT_TRUE(ReadFile(Below(target, name(pair, false))) ==
                        ReadFile(Below(source, name(pair, false))));
        }
    }
    EXPECT_EQ(TreeOf(target).size(), 1u + (folds ? 1 : 2) * Pairs);
}

// A whole mirror there, run after run: what the target can hold is mirrored, a second run
// copies and deletes nothing, a case-only rename keeps the backup, a real change is seen. A dry
// run before each run leaves the target as it is and tells the steps the run then takes: it
// guesses what the target keeps without the probe file. Only before the first run, into a
// backup folder not there yet, can it not see that the target folds letter case.
TEST_P(TargetMountTest, MirrorThereConvergesAndSeesEveryRealChange) {
    const bool folds = GetParam().IgnoresCase;
    const std::string source = Temp / "source";
    const SourceFile files[] = {
        {"private.txt", 10, 0600, 1614834367, 891234567},
        {"tool.sh", 30, 0755, 1700000001, 999999999},
        {"read-only.txt", 40, 0444, 1600000000, 500000000},
        {"empty", 0, 0600, 1614834369, 123},
        {"1975.txt", 5, 0644, 157766403, 0},
        {"Docs/report.txt", 3000, 0640, 1650000003, 1},
        {"Photo.JPG", 500, 0644, 1650000005, 0},
        {"photo.jpg", 600, 0644, 1650000007, 0}, // a twin in letter case alone
        {"private/diary.txt", 20, 0600, 1650000009, 0},
    };
    for (const SourceFile& file : files) {
        std::string path = Below(source, file.Name);
        WriteFile(path, Pattern(file.Size, static_cast<unsigned>(file.Size)));
        ChangeMode(path, file.Mode);
        SetModifiedExactly(path, file.Seconds, file.Nanoseconds);
    }
    ChangeMode(Below(source, "private"), 0700);
    ChangeMode(Below(source, "Docs"), 0750);
    const std::string target = Mount->Path() + "/backup/";
    const std::string twinLine = "cannot copy " + Below(source, "photo.jpg") + ": " +
                                 Below(source, "Photo.JPG") +
                                 " has the same name but for letter case, and the target keeps "
                                 "only one of them\r\n";
    bool first = true;
    auto run = [&] {
        StepRecord planned{target, {}};
        const TreeListing before = ListTree(Mount->Path());
        ClearProgress();
        SyncFolders(source + "/", target, SyncMirror, planned.Options(true));
        EXPECT_EQ(ListingChanges(before, ListTree(Mount->Path())), "");

        StepRecord taken{target, {}};
        ResetProgress("");
        SyncProgress.RunLog.Clear();
        bool ok = SyncFolders(source + "/", target, SyncMirror, taken.Options(false));
        if (!(first && folds)) {
            EXPECT_EQ(FirstStepApart(planned, taken), "");
        }
        first = false;
        // Where the target folds case, only the first of the twins can be kept, every run.
        EXPECT_EQ(ok, !folds) << SyncProgress.RunLog.Get();
        if (folds) {
            EXPECT_TRUE(SyncProgress.RunLog.Get().starts_with(twinLine))
                << SyncProgress.RunLog.Get();
        }
        return SyncProgress.CopiedFiles.load();
    };

    EXPECT_EQ(run(), folds ? 8 : 9);
    for (const SourceFile& file : files) {
        if (folds && std::string(file.Name) == "photo.jpg")
            continue;
        EXPECT_EQ(ReadFile(Below(target, file.Name)), ReadFile(Below(source, file.Name)))
            << file.Name;
    }
    if (GetParam().KeptAttributes != 0) {
        EXPECT_EQ(Permissions(Below(target, "private")), 0700u) << "a private folder stays so";
        EXPECT_EQ(Permissions(Below(target, "Docs")), 0750u);
    }
    EXPECT_EQ(run(), 0) << "a second run copies nothing";
    EXPECT_EQ(SyncProgress.DeletedFiles + SyncProgress.DeletedFolders, 0) << "and deletes nothing";

    // A folder renamed in letter case alone keeps its backup (renamed along where the target
    // folds case, copied anew and the old one deleted where it does not).
    stdfs::rename(Below(source, "Docs"), Below(source, "DOCS"));
    EXPECT_EQ(run(), folds ? 0 : 1);
    EXPECT_EQ(ReadFile(Below(target, "DOCS/report.txt")),
              ReadFile(Below(source, "DOCS/report.txt")));
    EXPECT_EQ(TreeOf(target).contains("Docs/"), false);

    // A real change: the size, and the time beyond the target's step.
    WriteFile(Below(source, "tool.sh"), Pattern(31, 7));
    SetModifiedExactly(Below(source, "tool.sh"), 1700000001, 999999999);
    SetModifiedExactly(Below(source, "private.txt"), 1614834367 + 3, 891234567);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(run(), 0);
}

// Names Windows refuses and a read-only backup that a change replaces, beside a probe file that
// a killed run left. Where the target keeps names as Windows does, each refused name is told,
// every run, and never copied (Samba would keep it under a made-up name, which the next run
// would delete while it copied the source's anew); elsewhere it is backed up. The leftover
// goes, the run's own probe leaves nothing, and a second run copies and deletes nothing.
TEST_P(TargetMountTest, RefusedNamesAreToldEveryRunAndAReadOnlyBackupIsReplaced) {
    const bool windowsNames = GetParam().IgnoresCase;
    const std::string source = Temp / "source";
    const std::vector<std::string> refused = {"aux", "a:b", "trailing."};
    for (const std::string& name : refused)
        WriteFile(Below(source, name), name);
    WriteFile(Below(source, "plain.txt"), "plain");
    const std::string locked = Below(source, "locked.txt");
    WriteFile(locked, Pattern(100, 3));
    ChangeMode(locked, 0444);
    SetModifiedExactly(locked, 1600000001, 500000000);
    const std::string target = Mount->Path() + "/backup";
    const std::string leftover = Below(target, ".~varnholt.0123456789abcdef.tmp");
    WriteFile(leftover, "");
    SetModifiedExactly(leftover, 157766403, 0);
    auto run = [&] {
        ResetProgress("");
        SyncProgress.RunLog.Clear();
        EXPECT_EQ(SyncFolders(source, target, SyncMirror, {}), !windowsNames);
        const std::string log = SyncProgress.RunLog.Get();
        for (const std::string& name : refused) {
            const std::string line = "cannot copy " + Below(source, name) +
                                     ": the target keeps names as Windows does, which refuses "
                                     "this one\r\n";
            EXPECT_EQ(log.find(line) != std::string::npos, windowsNames) << line << log;
        }
        if (!windowsNames) {
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(SyncProgress.DeletedFiles + SyncProgress.DeletedFolders, 0) << log;
        return SyncProgress.CopiedFiles.load();
    };

    EXPECT_EQ(run(), windowsNames ? 2 : 5);
    std::set<std::string> expected = {"locked.txt", "plain.txt"};
    if (!windowsNames)
        expected.insert(refused.begin(), refused.end());
    EXPECT_EQ(TreeOf(target), expected) << "no leftover and no probe file stay";
    EXPECT_EQ(run(), 0) << "a second run copies nothing";

    ChangeMode(locked, 0644);
    WriteFile(locked, Pattern(120, 4));
    ChangeMode(locked, 0444);
    SetModifiedExactly(locked, 1600000011, 500000000);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(ReadFile(Below(target, "locked.txt")), Pattern(120, 4));
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, TargetMountTest,
    ::testing::Values(
        // ntfs-3g without a user mapping shows every file as 0777 and keeps 100 ns steps; its
        // names keep their case (POSIX names, as Linux writes them).
        MountCase{"ntfs", MountKind::Ntfs, 0, 100, false},
        // exfat-fuse shows every file alike, keeps whole seconds and folds case.
        MountCase{"exfat", MountKind::Exfat, 0, 1000000000, true},
        // SFTP carries permission bits and whole seconds.
        MountCase{"sftp", MountKind::Sftp, 07777, 1000000000, false},
        // Samba shows the DOS attributes as permission bits: read-only as no write bit at all,
        // the archive bit as the owner's execute bit, which a rename sets; so a copy keeps
        // none. It keeps whole seconds (as smbnetfs sets them) and folds case; the data written
        // back at the close gives the file the time of that write.
        MountCase{"samba", MountKind::Samba, 0, 1000000000, true, false}),
    CaseName());

} // namespace
} // namespace varnholt

namespace varnholt {
namespace {

using namespace varnholt::test;

class NearlyFullTargetTest : public EngineTest {};

// A target with room for one of two files (a share near its quota): sixteen copies in flight
// would each fill part of it and all fail. After the first "no space left" the run goes on one
// copy at a time and says so once, and what failed meanwhile is tried again alone: one file is
// backed up whole, the other fails with its line (and, new, keeps what was written of it).
TEST_F(NearlyFullTargetTest, CopiesInFlightGoOnOneAtATimeOnceTheTargetIsFull) {
    MountedFileSystem small(MountKind::SmallTmpfs);
    if (!small.Unavailable().empty())
        GTEST_SKIP() << small.Unavailable();
    const std::string source = Temp / "source";
    const std::string target = small.Path() + "/backup";
    for (const char* name : {"a.bin", "b.bin"})
        WriteFile(Below(source, name), Pattern(700 * 1000, name[0]));
    SyncOptions options;
    options.Transfers = 16;

    EXPECT_FALSE(SyncFolders(source, target, SyncMirror, options));

    std::vector<std::string> whole;
    for (const char* name : {"a.bin", "b.bin"})
        if (stdfs::exists(Below(target, name)) &&
            ReadFile(Below(target, name)) == ReadFile(Below(source, name)))
            whole.push_back(name);
    const std::string log = SyncProgress.RunLog.Get();
    ASSERT_EQ(whole.size(), 1u) << log;
    const std::string other = whole[0] == "a.bin" ? "b.bin" : "a.bin";
    // The lines stand in the places of their copies: which of the two fits decides the order.
    const std::set<std::string> lines = {std::string(OneCopyAtATimeLine) + "\r\n",
                                         "no space left on the target: " + Below(target, other) +
                                             "\r\n",
                                         "-1 ||| " + source + " ||| " + target + "\r\n"};
    std::size_t length = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(log.find(line), log.rfind(line)) << "once: " << line << log;
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
        length += line.size();
    }
    EXPECT_EQ(log.size(), length) << log;
}

} // namespace
} // namespace varnholt
