// SPDX-License-Identifier: GPL-3.0-or-later
// Copies in flight: a run that copies eight files at once does what a run that copies one at a
// time does, line for line in its log, and a stop never leaves a half file behind.

#include "sync/copies_in_flight.h"
#include "sync/sync_folders.h"
#include "sync_test_support.h"

#include <algorithm>
#include <set>
#include <vector>

namespace varnholt::test {
namespace {

class CopiesInFlightTest : public EngineTest {
protected:
    std::string Src = Temp / "src";
    std::string Tgt = Temp / "tgt";

    // A tree of three levels with files to copy at each, beside steps of the walk's own that
    // fail in copy mode (a file of the source where the backup has a folder of its name), so
    // that the walk's lines and the copies' lines interleave.
    void MakeTrees() {
        for (const char* folder : {"", "a/", "a/b/", "c/"})
            for (int i = 0; i < 12; ++i)
                WriteFile(Below(Src, std::string(folder) + "f" + std::to_string(i)),
                          Pattern(1000 + static_cast<std::size_t>(i) * 7000, i));
        for (const char* clash : {"f3", "a/f7", "a/b/f11"}) {
            stdfs::create_directories(Below(Tgt, clash));
            WriteFile(Below(Tgt, std::string(clash) + "/kept"), "kept");
        }
        WriteFile(Below(Tgt, "c/f5"), "an older f5");
        SetModified(Below(Tgt, "c/f5"), 1'000'000'000);
    }

    struct Run {
        bool Result;
        std::string Log;
        ProgressCounters Counters;
        std::set<std::string> Target;
    };

    Run RunWith(int transfers) {
        ClearProgress();
        SyncOptions options;
        options.Transfers = transfers;
        bool result = SyncFolders(Src, Tgt, SyncCopy, options);
        return {result, SyncProgress.RunLog.Get(), ReadCounters(), TreeOf(Tgt)};
    }
};

TEST_F(CopiesInFlightTest, EightAtOnceTellAndCountWhatOneAtATimeDoes) {
    // Every copy fails (each file refuses to be opened), in flight or not: each failure's lines
    // must stand where one copy at a time writes them, among the walk's own.
    for (bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "every copy fails" : "every copy succeeds");
        std::vector<Run> runs;
        for (int transfers : {1, 8}) {
            stdfs::remove_all(Src);
            stdfs::remove_all(Tgt);
            MakeTrees();
            platform::ClearFaults();
            if (failing)
                platform::InjectFault(platform::FaultPoint::Open, std::errc::io_error);
            runs.push_back(RunWith(transfers));
        }
        platform::ClearFaults();
        const Run& one = runs[0];
        const Run& eight = runs[1];
        EXPECT_FALSE(one.Result);
        EXPECT_EQ(eight.Result, one.Result);
        EXPECT_EQ(eight.Log, one.Log);
        EXPECT_EQ(eight.Counters.FolderCount, one.Counters.FolderCount);
        EXPECT_EQ(eight.Counters.FileCount, one.Counters.FileCount);
        EXPECT_EQ(eight.Counters.CopiedFiles, one.Counters.CopiedFiles);
        EXPECT_EQ(eight.Counters.CopiedBytes, one.Counters.CopiedBytes);
        EXPECT_EQ(eight.Target, one.Target);
        EXPECT_EQ(one.Counters.CopiedFiles, failing ? 0 : 4 * 12 - 3);
    }
}

TEST_F(CopiesInFlightTest, StopWithCopiesInFlightLeavesEachFileOldOrWhole) {
    // Large enough that the stop finds copies half way: each target file is then the old one,
    // the whole new one, or (a new file) not there.
    constexpr int Files = 48;
    constexpr std::size_t Size = 3 * CopyChunkSize;
    for (int i = 0; i < Files; ++i) {
        const std::string name = "f" + std::to_string(i);
        WriteFile(Below(Src, name), Pattern(Size, i));
        if (i % 2 == 0)
            WriteFile(Below(Tgt, name), "old " + name);
    }
    // The stop comes from inside a copy, at its 24th chunk of 144: wherever the machine's load
    // puts the other copies then, most files are still to come.
    platform::InjectAction(
        platform::FaultPoint::Read, [] { SyncProgress.SyncAbort = true; }, 24);
    SyncOptions options;
    options.Transfers = 8;

    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror, options));

    int whole = 0;
    for (int i = 0; i < Files; ++i) {
        const std::string name = "f" + std::to_string(i);
        const std::string path = Below(Tgt, name);
        if (!stdfs::exists(path)) {
            EXPECT_NE(i % 2, 0) << name << ": an old file went";
            continue;
        }
        const std::string now = ReadFile(path);
        if (now == Pattern(Size, i))
            ++whole;
        else
            EXPECT_EQ(now, "old " + name) << name << " is neither old nor whole";
    }
    EXPECT_LT(whole, Files) << "the stop came too late to find copies in flight";
    for (const std::string& entry : TreeOf(Tgt))
        EXPECT_FALSE(IsCopyTempName(entry)) << entry;
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

#ifndef _WIN32
TEST_F(CopiesInFlightTest, TargetGoneInTheMiddleEndsTheWalkWithOneLineOneAtATimeOrEightAtOnce) {
    // The target folder moves away as the fifth file is created in it (a share that dropped):
    // the copies that fail then are told, the run says once that its target has gone, and the
    // walk ends there instead of failing on every file that is left. (Windows would refuse to
    // move a folder that copies in flight hold open.)
    constexpr int Files = 200;
    struct Case {
        int Transfers;
        int MostFailedCopies; // the one that found the target gone, and those in flight
    };
    for (const Case& c : {Case{1, 1}, Case{8, 3 * 8}}) {
        SCOPED_TRACE(c.Transfers);
        stdfs::remove_all(Src);
        stdfs::remove_all(Tgt);
        stdfs::remove_all(Temp / "away");
        for (int i = 0; i < Files; ++i)
            WriteFile(Below(Src, "f" + std::to_string(1000 + i)), "file " + std::to_string(i));
        stdfs::create_directory(Tgt);
        ClearProgress();
        platform::InjectAction(
            platform::FaultPoint::Create, [&] { stdfs::rename(Tgt, Temp / "away"); }, 4);
        SyncOptions options;
        options.Transfers = c.Transfers;

        EXPECT_FALSE(SyncFolders(Src, Tgt, SyncMirror, options));
        platform::ClearFaults();

        const std::string log = SyncProgress.RunLog.Get();
        const std::string gone = "target folder is no longer reachable: " + Tgt + "\r\n";
        const std::size_t at = log.find(gone);
        ASSERT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(gone, at + 1), std::string::npos) << log;
        const std::string step = "-1 ||| " + Src + " ||| " + Tgt + "\r\n";
        int failed = 0;
        for (std::size_t found = log.find(step); found != std::string::npos;
             found = log.find(step, found + 1))
            ++failed;
        EXPECT_GE(failed, 1) << log;
        EXPECT_LE(failed, c.MostFailedCopies) << log;
        if (c.Transfers == 1) {
            EXPECT_TRUE(log.ends_with(step + gone)) << log;
        }
    }
}

TEST_F(CopiesInFlightTest, SixteenAtOnceOverlapFoldersAndEndAsOneAtATimeDoes) {
    // A tree three folders wide and three deep with files at every level, so that the walk
    // goes on into the next folders while the copies of the last are in flight, and their
    // results settle up the tree later. Inside it a source file nobody may read, a backup folder
    // the run may not write (its owner's), older backups to replace and, in mirror mode, backups
    // to delete: the log, the counters, the result and the tree must be those of one copy at a
    // time.
    const std::string unreadable = Below(Src, "d1/d2/f3");
    const std::string closed = Below(Tgt, "d2/d0");
    auto makeTrees = [&] {
        std::vector<std::string> folders{""};
        for (std::size_t at = 0; at < folders.size(); ++at) {
            const std::string folder = folders[at];
            for (int i = 0; i < 6; ++i)
                WriteFile(Below(Src, folder + "f" + std::to_string(i)),
                          Pattern(500 + static_cast<std::size_t>(i) * 900, i));
            if (std::count(folder.begin(), folder.end(), '/') < 3)
                for (int d = 0; d < 3; ++d)
                    folders.push_back(folder + "d" + std::to_string(d) + "/");
        }
        for (const char* older : {"f2", "d0/f4", "d1/d1/f0", "d2/d2/d2/f5"}) {
            WriteFile(Below(Tgt, older), "an older one");
            SetModified(Below(Tgt, older), 1'000'000'000);
        }
        for (const char* gone : {"d0/gone", "d1/d2/d0/gone", "d2/d0/gone", "d2/d1/away/gone"})
            WriteFile(Below(Tgt, gone), "gone in mirror mode");
        ChangeMode(unreadable, 0);
        ChangeMode(Below(Src, "d2/d0"), 0555);
        ChangeMode(closed, 0555);
    };
    for (std::uint8_t flags : {SyncCopy, SyncMirror}) {
        SCOPED_TRACE(flags == SyncMirror ? "mirror" : "copy");
        std::vector<std::string> outcomes;
        std::vector<std::set<std::string>> trees;
        for (int transfers : {1, 16}) {
            stdfs::remove_all(Src);
            stdfs::remove_all(Tgt);
            makeTrees();
            outcomes.push_back(RunUnprivileged(
                Temp.Path(),
                [&] {
                    ClearProgress();
                    SyncOptions options;
                    options.Transfers = transfers;
                    const bool result = SyncFolders(Src, Tgt, flags, options);
                    const ProgressCounters counters = ReadCounters();
                    return WholeOutcome(result) + "|" + std::to_string(counters.FolderCount) + " " +
                           std::to_string(counters.FileCount) + " " +
                           std::to_string(counters.CopiedFiles) + " " +
                           std::to_string(counters.CopiedBytes) + " " +
                           std::to_string(counters.DeletedFiles) + " " +
                           std::to_string(counters.DeletedFolders);
                },
                {closed}));
            trees.push_back(TreeOf(Tgt));
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
        EXPECT_EQ(trees[1], trees[0]);
        EXPECT_TRUE(outcomes[0].starts_with("false|")) << outcomes[0];
        EXPECT_NE(outcomes[0].find(ReasonPrefix("read", unreadable)), std::string::npos)
            << outcomes[0];
        if (KeepsEntriesFromUnprivileged()) {
            EXPECT_NE(outcomes[0].find("-1 ||| " + Below(Src, "d2/d0") + " ||| " + closed),
                      std::string::npos)
                << outcomes[0];
        }
        EXPECT_EQ(trees[0].count("d0/gone"), flags == SyncMirror ? 0U : 1U);
    }
}

TEST_F(CopiesInFlightTest, EightAtOnceReplaceFilesInAReadOnlyBackupFolderAndGiveItsModeBack) {
    // A backup of a read-only folder is read-only too: the run opens it for its changes, and
    // the copies in flight share that one opening until the folder's level is done.
    constexpr int Files = 400;
    for (int i = 0; i < Files; ++i) {
        const std::string name = "locked/f" + std::to_string(i);
        WriteFile(Below(Src, name), "new " + name);
        WriteFile(Below(Tgt, name), "old");
    }
    ChangeMode(Below(Src, "locked"), 0555);
    ChangeMode(Below(Tgt, "locked"), 0555);

    const std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        SyncOptions options;
        options.Transfers = 8;
        const bool result = SyncFolders(Src, Tgt, SyncMirror, options);
        return Outcome(result) + "|" + std::to_string(Permissions(Below(Tgt, "locked")));
    });

    EXPECT_EQ(outcome, "true||" + std::to_string(0555));
    int replaced = 0;
    for (int i = 0; i < Files; ++i) {
        const std::string name = "locked/f" + std::to_string(i);
        replaced += ReadFile(Below(Tgt, name)) == "new " + name ? 1 : 0;
    }
    EXPECT_EQ(replaced, Files);
}
#endif

} // namespace
} // namespace varnholt::test
