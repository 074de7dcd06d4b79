// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/file_copy.h"

#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace varnholt {

std::string MethodName(CopyMethod method) {
    return method == CopyMethod::Kernel ? "Kernel" : "Buffered";
}

// How a test's parameter shows the method.
void PrintTo(CopyMethod method, std::ostream* os) {
    *os << MethodName(method);
}

namespace {

using namespace varnholt::test;
using platform::FaultPoint;

// Each case runs once by each copy method. Windows has no copy between two open files: there
// the kernel method goes by read and write from the first chunk, as Buffered does, so the cases
// run once.
#ifdef _WIN32
constexpr CopyMethod Methods[] = {CopyMethod::Kernel};
#else
constexpr CopyMethod Methods[] = {CopyMethod::Kernel, CopyMethod::Buffered};
#endif

constexpr std::int64_t SourceSeconds = 1'000'000'000; // 2001, far from any test's "now"
constexpr long SourceNanoseconds = 123'456'700;       // Windows keeps times in steps of 100 ns
constexpr std::int64_t OldTargetSeconds = 900'000'000;

class FileCopyBase : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        stdfs::create_directory(Temp / "src");
        stdfs::create_directory(Temp / "tgt");
    }

    // Copies by the test's method, which a kernel that refuses turns to Buffered.
    bool Copy(const std::string& source, const std::string& target) {
        return CopyFileData(source, target, Method);
    }

    // The result, the run log and the counters of a copy, as one text.
    std::string CopyOutcome(const std::string& source, const std::string& target) {
        bool result = Copy(source, target);
        return Outcome(result) + std::to_string(SyncProgress.CopiedFiles) + "," +
               std::to_string(SyncProgress.CopiedBytes);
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

    CopyMethod Method = CopyMethod::Kernel;
};

// A test run once by each copy method.
class FileCopyTest : public FileCopyBase, public ::testing::WithParamInterface<CopyMethod> {
protected:
    void SetUp() override {
        FileCopyBase::SetUp();
        Method = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Methods, FileCopyTest, ::testing::ValuesIn(Methods),
                         [](const ::testing::TestParamInfo<CopyMethod>& method) {
                             return MethodName(method.param);
                         });

// A case of a table, run once by each copy method.
template <typename Case>
class FileCopyTable : public FileCopyBase,
                      public ::testing::WithParamInterface<std::tuple<Case, CopyMethod>> {
protected:
    void SetUp() override {
        FileCopyBase::SetUp();
        Method = std::get<1>(this->GetParam());
    }
    const Case& TheCase() const { return std::get<0>(this->GetParam()); }
};

// The cases of a table with each method.
template <typename... Cases> auto ByEachMethod(Cases... cases) {
    return ::testing::Combine(::testing::Values(cases...), ::testing::ValuesIn(Methods));
}

// Names a case by its Name field and the method.
struct CaseAndMethodName {
    template <typename Case>
    std::string
    operator()(const ::testing::TestParamInfo<std::tuple<Case, CopyMethod>>& param) const {
        return std::string(std::get<0>(param.param).Name) + "_" +
               MethodName(std::get<1>(param.param));
    }
};

// A kernel may refuse to copy between two files (on two file systems, or on a file server that
// takes no part): the copy goes on by read and write, and so do the copies after it.
using FileCopyMethodTest = FileCopyBase;

TEST_F(FileCopyMethodTest, KernelThatRefusesLeavesThisCopyAndTheNextToReadAndWrite) {
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
#ifndef _WIN32
    // Windows refuses by itself.
    platform::InjectFault(FaultPoint::Read, std::errc::not_supported, 0, 1);
#endif
    Method = CopyMethod::Kernel;

    EXPECT_TRUE(Copy(source, target));

    EXPECT_EQ(Method, CopyMethod::Buffered);
    EXPECT_EQ(ReadFile(target), Pattern(3'000'000, 1));
    EXPECT_EQ(SyncProgress.CopiedBytes, 3'000'000);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

struct CopyCase {
    const char* Name;
    std::size_t Size;
    unsigned Mode;
    bool TargetExists;

    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.Name; }
};

using FileCopyCases = FileCopyTable<CopyCase>;

TEST_P(FileCopyCases, CopiesContentExactTimeAndPermissions) {
    const CopyCase& c = TheCase();
    std::string source = MakeSource(c.Size, c.Mode);
    std::string target = Temp / "tgt/f";
    if (c.TargetExists)
        MakeOldTarget(target);

    EXPECT_TRUE(Copy(source, target));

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
                         ByEachMethod(CopyCase{"EmptyFile", 0, 0644, false},
                                      CopyCase{"EmptyFileOverOld", 0, 0640, true},
                                      CopyCase{"OneByte", 1, 0600, false},
                                      CopyCase{"ExactlyOneChunk", CopyChunkSize, 0755, false},
                                      CopyCase{"ThreeChunks", 3'000'000, 0644, false},
                                      CopyCase{"ThreeChunksOverOld", 3'000'000, 0755, true},
                                      CopyCase{"ReadOnlySource", 10, 0444, false},
                                      CopyCase{"ReadOnlySourceOverOld", 10, 0444, true}),
                         CaseAndMethodName());

#ifndef _WIN32
TEST_P(FileCopyTest, ReadOnlyTargetIsReplacedAndTakesTheSourcePermissions) {
    // Only an unprivileged user is held back by a read-only file.
    for (unsigned sourceMode : {0644u, 0444u}) {
        SCOPED_TRACE(sourceMode);
        std::string source = MakeSource(5000, sourceMode);
        std::string target = MakeOldTarget(Temp / "tgt/f", 0444);

        std::string outcome =
            RunUnprivileged(Temp.Path(), [&] { return Outcome(Copy(source, target)); });

        EXPECT_EQ(outcome, "true|");
        EXPECT_EQ(ReadFile(target), Pattern(5000, 1));
        EXPECT_EQ(Permissions(target), sourceMode);
        EXPECT_EQ(ModifiedNs(target), ModifiedNs(source));
    }
}
#endif

TEST_P(FileCopyTest, CopyOntoItsOwnPathFailsAndTouchesNothing) {
    std::string source = MakeSource(100);

    EXPECT_FALSE(Copy(source, source));

    EXPECT_EQ(ReadFile(source), Pattern(100, 1));
    EXPECT_EQ(ModifiedNs(source), SourceSeconds * 1'000'000'000 + SourceNanoseconds);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    EXPECT_EQ(TreeOf(Temp / "src"), std::set<std::string>{"f"});
}

TEST_P(FileCopyTest, MissingSourceFailsWithoutCreatingTheTarget) {
    std::string outcome = CopyOutcome(Temp / "src/missing", Temp / "tgt/f");

    EXPECT_TRUE(outcome.starts_with("false|" + ReasonPrefix("read", Temp / "src/missing")))
        << outcome;
    EXPECT_TRUE(outcome.ends_with("\r\n0,0")) << outcome;
    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
}

#ifndef _WIN32
TEST_P(FileCopyTest, SourceThatCannotBeReadFailsWithoutCreatingTheTarget) {
    std::string unreadable = MakeSource(100);
    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        ChangeMode(unreadable, 0000);
        return CopyOutcome(unreadable, Temp / "tgt/f");
    });

    EXPECT_EQ(outcome,
              "false|" + ReasonLine("read", unreadable, std::errc::permission_denied) + "0,0");
    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
}
#endif

struct FaultCase {
    const char* Name;
    FaultPoint Point;
    std::errc Error;
    bool TargetExists;

    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }
};

using FileCopyFaults = FileCopyTable<FaultCase>;

TEST_P(FileCopyFaults, FailurePartwayLeavesNoPartAndNeverHarmsAnOldTarget) {
    const FaultCase& c = TheCase();
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
    std::string old;
    if (c.TargetExists)
        old = ReadFile(MakeOldTarget(target));
    // Two chunks go through, the third fails.
    platform::InjectFault(c.Point, c.Error, 2);

    EXPECT_FALSE(Copy(source, target));

    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0) << "the bytes of a copy that was not kept go out";
    // One line that names the file and the system's reason; a full target says so plainly.
    const std::string log = SyncProgress.RunLog.Get();
    if (c.Error == std::errc::no_space_on_device) {
        EXPECT_EQ(log, "no space left on the target: " + target + "\r\n");
    } else {
        EXPECT_NE(log.find(source), std::string::npos) << log;
        EXPECT_TRUE(log.starts_with("cannot ") &&
                    log.ends_with(": " + ReasonText(std::make_error_code(c.Error)) + "\r\n") &&
                    log.find("\r\n") == log.size() - 2)
            << log;
    }
    if (c.TargetExists) {
        EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "no temporary file stays";
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(ModifiedNs(target), OldTargetSeconds * 1'000'000'000);
#ifndef _WIN32
        EXPECT_EQ(Permissions(target), 0600u);
#endif
    } else {
        EXPECT_TRUE(TreeOf(Temp / "tgt").empty()) << "no part of a new file stays";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadAndWrite, FileCopyFaults,
    ByEachMethod(
        FaultCase{"ReadNewTarget", FaultPoint::Read, std::errc::io_error, false},
        FaultCase{"ReadOldTarget", FaultPoint::Read, std::errc::io_error, true},
        FaultCase{"WriteNewTarget", FaultPoint::Write, std::errc::no_space_on_device, false},
        FaultCase{"WriteOldTarget", FaultPoint::Write, std::errc::no_space_on_device, true}),
    CaseAndMethodName());

TEST_P(FileCopyTest, ReplacementThatCannotTakeTheTargetsPlaceFailsAndKeepsTheOldTarget) {
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
    std::string old = ReadFile(MakeOldTarget(target));
    platform::InjectFault(FaultPoint::Replace, std::errc::io_error);

    EXPECT_FALSE(Copy(source, target));

    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"});
}

TEST_P(FileCopyTest, TargetThatCannotBeCreatedFailsWithoutCounting) {
    std::string source = MakeSource(10);
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device);

    EXPECT_FALSE(Copy(source, Temp / "tgt/f"));

    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "no space left on the target: " + Temp / "tgt/f\r\n");
}

// ---- A copy is stamped with what was read, and every write error counts ----

struct TornCase {
    const char* Name;
    bool TargetExists;

    friend void PrintTo(const TornCase& c, std::ostream* os) { *os << c.Name; }
};

using FileCopyTorn = FileCopyTable<TornCase>;

TEST_P(FileCopyTorn, FileRewrittenOnceWhileItIsCopiedIsCopiedAgainWhole) {
    const TornCase& c = TheCase();
    std::string source = MakeSource(3'000'000);
    std::string target = Temp / "tgt/f";
    if (c.TargetExists)
        MakeOldTarget(target);
    // After the first chunk another program writes the file anew: same size, another time.
    platform::InjectAction(
        FaultPoint::Read,
        [&] {
            WriteFile(source, Pattern(3'000'000, 2));
            SetModifiedExactly(source, SourceSeconds + 60, 0);
        },
        1);

    EXPECT_TRUE(Copy(source, target));

    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    EXPECT_EQ(ReadFile(target), Pattern(3'000'000, 2));
    EXPECT_EQ(ModifiedNs(target), ModifiedNs(source));
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(SyncProgress.CopiedBytes, 3'000'000) << "the first try's bytes went out again";
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"});
}

TEST_P(FileCopyTorn, FileWrittenAtEveryTryKeepsItsOlderBackupOrItsLastReadThatLooksChanged) {
    const TornCase& c = TheCase();
    constexpr std::size_t Size = 3'000'000;
    std::string source = MakeSource(Size);
    std::string target = Temp / "tgt/f";
    std::string old;
    if (c.TargetExists)
        old = ReadFile(MakeOldTarget(target));
    // A program that writes the file all the time: before every chunk of every try it is
    // rewritten at the same size, its time 100 ns on (the finest step a Windows file time
    // keeps), so that only the fraction of a second tells the changes apart.
    unsigned writes = 0;
    platform::InjectAction(
        FaultPoint::Read,
        [&] {
            ++writes;
            WriteFile(source, Pattern(Size, 1 + writes));
            SetModifiedExactly(source, SourceSeconds, SourceNanoseconds + 100 * writes);
        },
        0, -1);

    EXPECT_FALSE(Copy(source, target));
    platform::ClearFaults();

    const std::string reason = "it changed while it was copied, 4 times in a row; ";
    if (c.TargetExists) {
        EXPECT_EQ(SyncProgress.RunLog.Get(),
                  "cannot copy " + source + ": " + reason + "its older backup stays\r\n");
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(SyncProgress.CopiedFiles, 0);
        EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    } else {
        EXPECT_EQ(SyncProgress.RunLog.Get(),
                  "cannot copy " + source + ": " + reason +
                      "its backup is the last copy, taken while it changed\r\n");
        EXPECT_EQ(stdfs::file_size(target), Size) << "the last whole read";
        EXPECT_LT(ModifiedNs(target), ModifiedNs(source) - 3'600'000'000'000)
            << "a time the next run never takes for the source's";
        EXPECT_EQ(SyncProgress.CopiedFiles, 1);
        EXPECT_EQ(SyncProgress.CopiedBytes, static_cast<std::int64_t>(Size));
    }
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "no temporary file stays";

    // Once the file holds still, it is copied whole.
    SyncProgress.RunLog.Clear();
    EXPECT_TRUE(Copy(source, target));
    EXPECT_EQ(ReadFile(target), ReadFile(source));
    EXPECT_EQ(ModifiedNs(target), ModifiedNs(source));
}

TEST_P(FileCopyTorn, WriteErrorReportedOnlyAtTheCloseFailsTheCopy) {
    const TornCase& c = TheCase();
    std::string source = MakeSource(700'000);
    std::string target = Temp / "tgt/f";
    std::string old;
    if (c.TargetExists)
        old = ReadFile(MakeOldTarget(target));
    // A network file system with write-back caching says "no space" only now.
    platform::InjectFault(FaultPoint::Close, std::errc::no_space_on_device, 0, 1);

    EXPECT_FALSE(Copy(source, target));

    EXPECT_EQ(SyncProgress.RunLog.Get(), "no space left on the target: " + target + "\r\n");
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    if (c.TargetExists) {
        EXPECT_EQ(ReadFile(target), old) << "the old backup stays";
        EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "the temporary file goes";
    } else {
        EXPECT_TRUE(TreeOf(Temp / "tgt").empty()) << "a copy that could not be closed goes";
    }
}

INSTANTIATE_TEST_SUITE_P(NewAndReplaced, FileCopyTorn,
                         ByEachMethod(TornCase{"NewTarget", false}, TornCase{"OldTarget", true}),
                         CaseAndMethodName());

// ---- The counters tell what the backup gained ----

struct CounterCase {
    const char* Name;
    bool TargetExists;
    std::function<void(const std::string& source)> Arrange;
    bool Kept; // the new copy took the target's place: one file and all its bytes count

    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.Name; }
};

using FileCopyCounters = FileCopyTable<CounterCase>;

TEST_P(FileCopyCounters, OnlyACopyPutInPlaceCountsWithItsBytes) {
    const CounterCase& c = TheCase();
    std::string source = MakeSource(3'000'000);
    if (c.TargetExists)
        MakeOldTarget(Temp / "tgt/f");
    c.Arrange(source);

    Copy(source, Temp / "tgt/f");

    EXPECT_EQ(SyncProgress.CopiedFiles, c.Kept ? 1 : 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, c.Kept ? 3'000'000 : 0);
}

void StopAfterAChunk(const std::string&) {
    platform::InjectAction(
        FaultPoint::Read, [] { SyncProgress.SyncAbort = true; }, 1);
}
void FailTheThirdWrite(const std::string&) {
    platform::InjectFault(FaultPoint::Write, std::errc::io_error, 2);
}
void FailAtTheClose(const std::string&) {
    platform::InjectFault(FaultPoint::Close, std::errc::no_space_on_device, 0, 1);
}
// The source gets a new time before the copy's next chunk, once or at every chunk.
void Rewrite(const std::string& source, int times) {
    auto writes = std::make_shared<int>(0);
    platform::InjectAction(
        FaultPoint::Read,
        // Steps of 100 ns, the finest a Windows file time keeps.
        [source, writes] { SetModifiedExactly(source, SourceSeconds, 100 * ++*writes); }, 1, times);
}
void ChangeOnce(const std::string& source) {
    Rewrite(source, 1);
}
void ChangeAtEveryChunk(const std::string& source) {
    Rewrite(source, -1);
}
void Nothing(const std::string&) {}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FileCopyCounters,
    ByEachMethod(CounterCase{"Whole", false, Nothing, true},
                 CounterCase{"StoppedNew", false, StopAfterAChunk, false},
                 CounterCase{"StoppedReplacement", true, StopAfterAChunk, false},
                 CounterCase{"WriteFailsNew", false, FailTheThirdWrite, false},
                 CounterCase{"WriteFailsReplacement", true, FailTheThirdWrite, false},
                 CounterCase{"CloseFailsNew", false, FailAtTheClose, false},
                 CounterCase{"ChangedOnceThenWhole", true, ChangeOnce, true},
                 CounterCase{"ChangedAlwaysOldBackupStays", true, ChangeAtEveryChunk, false},
                 CounterCase{"ChangedAlwaysLastReadKept", false, ChangeAtEveryChunk, true}),
    CaseAndMethodName());

// ---- The names of our temporary files ----

TEST(CopyTempNames, OnlyNamesOfTheExactFormWeMakeAreOurs) {
    struct Case {
        const char* Name;
        bool Ours;
    };
    const Case cases[] = {
        {".~varnholt.0123456789abcdef.tmp", true},
        {".~varnholt.ffffffffffffffff.tmp", true},
        {".~varnholt.old.tmp", false},
        {".~varnholt..tmp", false},
        {".~varnholt.0123456789abcde.tmp", false},   // 15 digits
        {".~varnholt.0123456789abcdef0.tmp", false}, // 17 digits
        {".~varnholt.0123456789ABCDEF.tmp", false},
        {".~varnholt.0123456789abcdeg.tmp", false},
        {".~varnholt.0123456789abcdef.tmp.bak", false},
        {".~varnholt.0123456789abcdef.TMP", false},
        {"x.~varnholt.0123456789abcdef.tmp", false},
        {"~varnholt.0123456789abcdef.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCopyTempName(c.Name), c.Ours) << c.Name;
    for (int i = 0; i < 100; ++i) {
        PathString made = CopyTempPathBeside(Below("folder", "file"));
        EXPECT_TRUE(made.starts_with(Below("folder", ".~varnholt."))) << made;
        EXPECT_TRUE(IsCopyTempName(made.substr(made.find_last_of(platform::PathSeparator) + 1)))
            << made;
    }
}

#ifndef _WIN32
TEST_P(FileCopyTest, HolesStayHolesAndAreNeverRead) {
    // 4 GiB with 8 KiB of data: a page at the start and one in the middle.
    constexpr std::int64_t Size = std::int64_t{4} << 30;
    std::string source = Temp / "src/sparse";
    {
        int fd = ::open(source.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::string page = Pattern(4096, 3);
        ASSERT_EQ(::pwrite(fd, page.data(), page.size(), 0), 4096);
        ASSERT_EQ(::pwrite(fd, page.data(), page.size(), Size / 2), 4096);
        ASSERT_EQ(::ftruncate(fd, Size), 0);
        ::close(fd);
    }
    auto allocated = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return static_cast<std::int64_t>(st.st_blocks) * 512;
    };
    if (allocated(source) >= Size)
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    std::string target = Temp / "tgt/sparse";

    EXPECT_TRUE(Copy(source, target));

    EXPECT_EQ(stdfs::file_size(target), static_cast<std::uintmax_t>(Size));
    EXPECT_LT(allocated(target), 1 << 20) << "the holes stay holes";
    EXPECT_EQ(SyncProgress.CopiedBytes, 8192) << "only the data travels";
    int fd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string page(4096, '\0');
    std::string between(4096, 'x');
    EXPECT_EQ(::pread(fd, page.data(), page.size(), Size / 2), 4096);
    EXPECT_EQ(page, Pattern(4096, 3));
    EXPECT_EQ(::pread(fd, between.data(), between.size(), Size / 4), 4096);
    EXPECT_EQ(between, std::string(4096, '\0'));
    ::close(fd);
    EXPECT_EQ(ModifiedNs(target), ModifiedNs(source));
}
#endif

TEST_P(FileCopyTest, StoppedCopyOfANewFileLeavesNoHalfFileAndCountsNothing) {
    std::string source = MakeSource(3'000'000, 0755);
    std::string target = Temp / "tgt/f";
    SyncProgress.SyncAbort = true;

    EXPECT_TRUE(Copy(source, target));

    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{});
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_P(FileCopyTest, StoppedReplacementKeepsTheOldTargetByteForByte) {
    std::string source = MakeSource(3'000'000, 0755);
    std::string target = Temp / "tgt/f";
    std::string old = ReadFile(MakeOldTarget(target));
    SyncProgress.SyncAbort = true;

    EXPECT_TRUE(Copy(source, target));

    EXPECT_EQ(ReadFile(target), old);
    EXPECT_EQ(ModifiedNs(target), OldTargetSeconds * 1'000'000'000);
#ifndef _WIN32
    EXPECT_EQ(Permissions(target), 0600u);
#endif
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"}) << "the temporary file goes";
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_P(FileCopyTest, StopFromAnotherThreadNeverLeavesAHalfReplacedTarget) {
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

    bool result = Copy(source, target);
    done = true;
    stopper.join();

    EXPECT_TRUE(result);
    std::string now = ReadFile(target);
    EXPECT_TRUE(now == old || now == Pattern(40 * CopyChunkSize, 1)) << now.size() << " bytes";
    // Counted only where the new copy was kept.
    EXPECT_EQ(SyncProgress.CopiedFiles, now == old ? 0 : 1);
    EXPECT_EQ(SyncProgress.CopiedBytes, now == old ? 0 : 40 * std::int64_t{CopyChunkSize});
    EXPECT_EQ(TreeOf(Temp / "tgt"), std::set<std::string>{"f"});
}

#ifndef _WIN32
// Names the file system refuses for their length, and a folder that refuses new entries,
// take POSIX limits and an unprivileged user; the Windows platform tests give long paths their
// own cases.

struct LongPathCase {
    const char* Name;
    const char* Character; // the name is made of it
    std::size_t CharUnits; // its UTF-16 code units
    std::size_t NameBytes; // over 255 bytes, the file system refuses the name for its length
    std::size_t PathUnits; // the target path's length in UTF-16 code units
    bool OthersFolder; // the target folder belongs to another user: nothing can be created there
    std::errc Refusal; // the reason told

    friend void PrintTo(const LongPathCase& c, std::ostream* os) { *os << c.Name; }
};

using FileCopyLongPaths = FileCopyTable<LongPathCase>;

constexpr auto TooLong = std::errc::filename_too_long;
constexpr auto Refused = std::errc::permission_denied;

TEST_P(FileCopyLongPaths, PathRefusedForItsLengthFailsWithALineThatSaysSo) {
    const LongPathCase& c = TheCase();
    std::string name;
    while (name.size() < c.NameBytes)
        name += c.Character;
    std::size_t nameUnits = name.size() / std::strlen(c.Character) * c.CharUnits;
    // A folder whose path brings the target path to the length wanted.
    std::string folder = Temp / "tgt/";
    if (folder.size() + 1 + nameUnits > c.PathUnits)
        GTEST_SKIP() << "the temporary folder's path does not suit this test";
    folder += std::string(c.PathUnits - nameUnits - 1 - folder.size(), 'p');
    stdfs::create_directories(folder);
    const std::string target = folder + "/" + name;
    std::string source = MakeSource(1000);
    if (c.OthersFolder && !KeepsEntriesFromUnprivileged())
        GTEST_SKIP() << "a folder out of an ordinary user's reach takes running as root";

    std::string outcome = RunUnprivileged(
        Temp.Path(),
        [&] {
            bool result = Copy(source, target);
            return Outcome(result) + "|" + std::to_string(SyncProgress.CopiedFiles) + "," +
                   std::to_string(SyncProgress.CopiedBytes);
        },
        c.OthersFolder ? std::vector<std::string>{folder} : std::vector<std::string>{});

    std::string expected =
        "false|" +
        (c.Refusal == TooLong
             ? ReasonPrefix("create", target) + "the path is longer than this system allows\r\n"
             : ReasonLine("create", target, c.Refusal)) +
        "|0,0";
    EXPECT_EQ(outcome, expected);
    EXPECT_TRUE(TreeOf(folder).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, FileCopyLongPaths,
    ByEachMethod(
        LongPathCase{"AsciiNameTooLong", "x", 1, 256, 300, false, TooLong},
        // Two bytes in UTF-8, one unit: a name over 255 bytes in a path under 255 units.
        LongPathCase{"TwoByteNameTooLongInAShortPath", "\xc3\xa4", 1, 256, 250, false, TooLong},
        // Four bytes in UTF-8, two units: fewer characters than units.
        LongPathCase{"SurrogatePairNameTooLong", "\xf0\x9f\x98\x80", 2, 256, 256, false, TooLong},
        // A long path refused for another reason fails with that reason.
        LongPathCase{"LongPathInAnotherUsersFolder", "x", 1, 200, 260, true, Refused}),
    CaseAndMethodName());
#endif

} // namespace
} // namespace varnholt
