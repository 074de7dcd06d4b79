#include "sync/file_copy.h"

#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace varnholt {
namespace {

using namespace varnholt::test;
using platform::FaultPoint;

constexpr std::int64_t SourceSeconds = 1'000'000'000; // 2001, far from any test's "now"
constexpr long SourceNanoseconds = 123'456'700;       // Windows keeps times in steps of 100 ns
constexpr std::int64_t OldTargetSeconds = 900'000'000;

class FileCopyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        stdfs::create_directory(Temp / "src");
        stdfs::create_directory(Temp / "tgt");
    }

    std::string MakeSource(std::size_t size, unsigned mode = 0644) {
        std::string path = Temp / "src/f";
        WriteFile(path, Pattern(size, 1));
#ifndef _WIN32
        ChangeMode(path, mode);
#else
        (void)mode; // the Windows attributes are the platform tests' part
#endif
        SetModifiedExactly(path, SourceSeconds, SourceNanoseconds);
        return path;
    }

    // An older version of the file in the target, to be replaced.
    std::string MakeOldTarget(const std::string& path, unsigned mode = 0600) {
        WriteFile(path, "the old version, which must survive a copy that does not finish");
#ifndef _WIN32
        ChangeMode(path, mode);
#else
        (void)mode;
#endif
        SetModified(path, OldTargetSeconds);
        return path;
    }
};

struct CopyCase {
    const char* Name;
    std::size_t Size;
    unsigned Mode;
    bool TargetExists;

    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }
};

class FileCopyCases : public FileCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(FileCopyCases, CopiesContentExactTimeAndPermissions) {
    const CopyCase& c = GetParam();
    std::string source = MakeSource(c.Size, c.Mode);
    std::string target = Temp / "tgt/f";
    if (c.TargetExists)
        MakeOldTarget(target);

    EXPECT_TRUE(CopyFileData(source, target));

    EXPECT_EQ(ReadFile(target), Pattern(c.Size, 1));
    EXPECT_EQ(ModifiedNs(target), ModifiedNs(source)) << "the exact time, nanoseconds included";
#ifndef _WIN32
    EXPECT_EQ(Permissions(target), c.Mode);
#endif
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(SyncProgress.CopiedBytes, static_cast<std::int64_t>(c.Size));
    EXPECT_EQ(SyncProgress.CurrentPath.Get(), source);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(SizesAndModes, FileCopyCases,
                         ::testing::Values(CopyCase{"EmptyFile", 0, 0644, false},
                                           CopyCase{"EmptyFileOverOld", 0, 0640, true},
                                           CopyCase{"OneByte", 1, 0600, false},
                                           CopyCase{"ExactlyOneChunk", CopyChunkSize, 0755, false},
                                           CopyCase{"ThreeChunks", 3'000'000, 0644, false},
                                           CopyCase{"ThreeChunksOverOld", 3'000'000, 0755, true},
                                           CopyCase{"ReadOnlySource", 10, 0444, false},
                                           CopyCase{"ReadOnlySourceOverOld", 10, 0444, true}),
                         CaseName());

#ifndef _WIN32
TEST_F(FileCopyTest, ReadOnlyTargetIsReplacedAndTakesTheSourcePermissions) {
    // Only an unprivileged user is held back by a read-only file.
    for (unsigned sourceMode : {0644u, 0444u}) {
        SCOPED_TRACE(sourceMode);
        std::string source = MakeSource(5000, sourceMode);
        std::string target = MakeOldTarget(Temp / "tgt/f", 0444);

        std::string outcome =
            RunUnprivileged(Temp.Path(), [&] { return Outcome(CopyFileData(source, target)); });

        EXPECT_EQ(outcome, "true|");
        EXPECT_EQ(ReadFile(target), Pattern(5000, 1));
        EXPECT_EQ(Permissions(target), sourceMode);
        EXPECT_EQ(ModifiedNs(target), ModifiedNs(source));
    }
}
#endif

TEST_F(FileCopyTest, CopyOntoItsOwnPathFailsAndTouchesNothing) {
    std::string source = MakeSource(100);

    EXPECT_FALSE(CopyFileData(source, source));

    EXPECT_EQ(ReadFile(source), Pattern(100, 1));
    EXPECT_EQ(ModifiedNs(source), SourceSeconds * 1'000'000'000 + SourceNanoseconds);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    EXPECT_EQ(TreeOf(Temp / "src"), std::set<std::string>{"f"});
}

std::string CopyOutcome(const std::string& source, const std::string& target) {
    bool result = CopyFileData(source, target);
    return Outcome(result) + std::to_string(SyncProgress.CopiedFiles) + "," +
           std::to_string(SyncProgress.CopiedBytes);
}

TEST_F(FileCopyTest, MissingSourceFailsWithoutCreatingTheTarget) {
    EXPECT_EQ(CopyOutcome(Temp / "src/missing", Temp / "tgt/f"), "false|0,0");
    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
}

#ifndef _WIN32
TEST_F(FileCopyTest, SourceThatCannotBeReadFailsWithoutCreatingTheTarget) {
    std::string unreadable = MakeSource(100);
    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        ChangeMode(unreadable, 0000);
        return CopyOutcome(unreadable, Temp / "tgt/f");
    });

    EXPECT_EQ(outcome, "false|0,0");
    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
}
#endif

struct FaultCase {
    const char* Name;
    FaultPoint Point;
    bool TargetExists;

    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }
};

class FileCopyFaults : public FileCopyTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileCopyFaults, FailurePartwayKeepsEarlierBytesAndNeverHarmsAnOldTarget) {
    const FaultCase& c = GetParam();
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
    std::string old;
    if (c.TargetExists)
        old = ReadFile(MakeOldTarget(target));
    // Two chunks go through, the third fails.
    platform::InjectFault(c.Point, std::errc::no_space_on_device, 2);

    EXPECT_FALSE(CopyFileData(source, target));

    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, static_cast<std::int64_t>(2 * CopyChunkSize));
    EXPECT_EQ(SyncProgress.RunLog.Get(), "") << "the walk logs the failure, not the copy";
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "no temporary file stays";
    if (c.TargetExists) {
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(ModifiedNs(target), OldTargetSeconds * 1'000'000'000);
#ifndef _WIN32
        EXPECT_EQ(Permissions(target), 0600u);
#endif
    } else {
        // A new target keeps what was written; its size differs, so the next run copies again.
        // (The kernel moves pieces on page boundaries, so it may hold a little more than the
        // chunks counted.)
        std::string kept = ReadFile(target);
        EXPECT_GE(kept.size(), 2 * CopyChunkSize);
        EXPECT_LT(kept.size(), 3'000'000u);
        EXPECT_EQ(kept, Pattern(3'000'000, 1).substr(0, kept.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, FileCopyFaults,
                         ::testing::Values(FaultCase{"ReadNewTarget", FaultPoint::Read, false},
                                           FaultCase{"ReadOldTarget", FaultPoint::Read, true},
                                           FaultCase{"WriteNewTarget", FaultPoint::Write, false},
                                           FaultCase{"WriteOldTarget", FaultPoint::Write, true}),
                         CaseName());

TEST_F(FileCopyTest, ReplacementThatCannotTakeTheTargetsPlaceFailsAndKeepsTheOldTarget) {
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
    std::string old = ReadFile(MakeOldTarget(target));
    platform::InjectFault(FaultPoint::Replace, std::errc::io_error);

    EXPECT_FALSE(CopyFileData(source, target));

    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"});
}

TEST_F(FileCopyTest, TargetThatCannotBeCreatedFailsWithoutCounting) {
    std::string source = MakeSource(10);
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device);

    EXPECT_FALSE(CopyFileData(source, Temp / "tgt/f"));

    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_F(FileCopyTest, StoppedCopyOfANewFileLeavesItEmptyAndCountsIt) {
    std::string source = MakeSource(3'000'000, 0755);
    std::string target = Temp / "tgt/f";
    SyncProgress.SyncAbort = true;

    EXPECT_TRUE(CopyFileData(source, target));

    EXPECT_EQ(ReadFile(target), "");
    EXPECT_NE(ModifiedNs(target), ModifiedNs(source)) << "a stopped copy takes no time";
#ifndef _WIN32
    EXPECT_NE(Permissions(target), 0755u) << "a stopped copy takes no permissions";
#endif
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
}

TEST_F(FileCopyTest, StoppedReplacementKeepsTheOldTargetByteForByte) {
    std::string source = MakeSource(3'000'000, 0755);
    std::string target = Temp / "tgt/f";
    std::string old = ReadFile(MakeOldTarget(target));
    SyncProgress.SyncAbort = true;

    EXPECT_TRUE(CopyFileData(source, target));

    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(ModifiedNs(target), OldTargetSeconds * 1'000'000'000);
#ifndef _WIN32
    EXPECT_EQ(Permissions(target), 0600u);
#endif
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "the temporary file goes";
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_F(FileCopyTest, StopFromAnotherThreadNeverLeavesAHalfReplacedTarget) {
    // Wherever the stop lands, the target holds either the old version or the whole new one.
    std::string source = MakeSource(40 * CopyChunkSize);
    std::string target = Temp / "tgt/f";
    std::string old = ReadFile(MakeOldTarget(target));
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        while (!done && SyncProgress.CopiedBytes == 0)
            std::this_thread::yield();
        SyncProgress.SyncAbort = true;
    });

    bool result = CopyFileData(source, target);
    done = true;
    stopper.join();

    EXPECT_TRUE(result);
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    std::string now = ReadFile(target);
    EXPECT_TRUE(now == old || now == Pattern(40 * CopyChunkSize, 1)) << now.size() << " bytes";
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"});
}

#ifndef _WIN32
// A target folder that refuses new entries takes an unprivileged user and POSIX permissions;
// the Windows platform tests give long paths their own cases.

// A name that brings the target path to exactly `units` UTF-16 code units, built from the
// given character (of `charUnits` units) and padded with ASCII. The folder is ASCII.
std::string NameForPathLength(const std::string& folder, std::size_t units,
                              const std::string& character, std::size_t charUnits) {
    std::size_t left = units - (folder.size() + 1);
    std::string name;
    while (left >= charUnits + 1) {
        name += character;
        left -= charUnits;
    }
    return name + std::string(left, 'x');
}

struct LongPathCase {
    const char* Name;
    std::size_t Units;
    const char* Character;
    std::size_t CharUnits;
    bool TargetExists;
    bool Logged;

    friend void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.Name; }
};

class FileCopyLongPaths : public FileCopyTest,
                          public ::testing::WithParamInterface<LongPathCase> {};

TEST_P(FileCopyLongPaths, UncreatableTargetBeyond255UnitsIsSkippedWithALogLine) {
    const LongPathCase& c = GetParam();
    std::string folder = Temp / "tgt";
    bool ascii = std::all_of(folder.begin(), folder.end(), [](char ch) { return ch > 0; });
    if (folder.size() > 200 || !ascii)
        GTEST_SKIP() << "the temporary folder's path does not suit this test";
    std::string target =
        folder + "/" + NameForPathLength(folder, c.Units, c.Character, c.CharUnits);
    std::string source = MakeSource(1000);
    std::string old;
    if (c.TargetExists)
        old = ReadFile(MakeOldTarget(target));

    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        ChangeMode(folder, 0555); // nothing can be created in the target folder
        bool result = CopyFileData(source, target);
        return Outcome(result) + "|" + std::to_string(SyncProgress.CopiedFiles) + "," +
               std::to_string(SyncProgress.CopiedBytes);
    });

    std::string expected =
        c.Logged ? "true|" + target + " exceeded 255 characters\r\n|0,0" : "false||0,0";
    EXPECT_EQ(outcome, expected);
    if (c.TargetExists) {
        EXPECT_EQ(ReadFile(target), old);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FileCopyLongPaths,
    ::testing::Values(LongPathCase{"Ascii255", 255, "x", 1, false, false},
                      LongPathCase{"Ascii256", 256, "x", 1, false, true},
                      LongPathCase{"Ascii256Existing", 256, "x", 1, true, true},
                      // Two bytes in UTF-8, one unit: over 255 bytes is not over 255 units.
                      LongPathCase{"TwoByteCharacters255", 255, "\xc3\xa4", 1, false, false},
                      // Four bytes in UTF-8, two units: fewer characters than units.
                      LongPathCase{"SurrogatePairs256", 256, "\xf0\x9f\x98\x80", 2, false, true}),
    CaseName());
#endif

} // namespace
} // namespace varnholt
