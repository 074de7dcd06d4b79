// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/sync_folders.h"

#include "platform/path_text.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <set>
#include <vector>

namespace varnholt {
namespace {

using namespace varnholt::test;
using platform::AddSeparator;
using platform::FaultPoint;

using Tree = std::set<std::string>;
using Names = std::vector<std::string>;

// A fixed modification time in whole seconds that Same gives both copies of a file, and the base
// that other tests add small offsets to (+1, +10) to make a time differ.
constexpr std::int64_t SameSeconds = 1'000'000'000;

// Fixture for every test here. It gives each test an empty src and an empty tgt folder below Temp,
// plus helpers that fill them with entries whose contents tell the two sides apart.
class SyncFoldersTest : public EngineTest {
protected:
    // The base SetUp runs first. create_directory makes only the last level, so it relies on Temp
    // already existing when these two calls run.
    void SetUp() override {
        EngineTest::SetUp();
        stdfs::create_directory(Src);
        stdfs::create_directory(Tgt);
    }

    // Entries below a root: a name ending in '/' is a folder, any other a file whose content
    // tells which side and which name it is, so that a source file and a target file of the
    // same name always differ.
    static void Make(const std::string& root, const Names& names, const std::string& side) {
        // Entries are made in the order given. "s/c" may be listed without "s/" only if WriteFile
        // makes missing parents, which the cases here do not rely on: they always list the folder
        // as well.
        for (const std::string& name : names) {
            // A trailing '/' marks a folder. create_directories also makes any missing parents, so
            // "a/b/" alone yields both levels.
            if (name.ends_with('/'))
                stdfs::create_directories(Below(root, name));
            else
                WriteFile(Below(root, name), side + " " + name);
        }
    }
    // Source files read "new <name>" and target files read "older <name>". A file present on both
    // sides therefore always differs, and every source file must be copied.
    void Source(const Names& names) { Make(Src, names, "new"); }
    void Target(const Names& names) { Make(Tgt, names, "older"); }

    // A file that is the same on both sides: same content, time and mode.
    void Same(const std::string& name) {
        // Both copies get the same content, the same time SameSeconds and, on POSIX, the mode
        // 0644. A run should then treat the file as unchanged, and a test that alters one property
        // sees only that property differ.
        for (const std::string& root : {Src, Tgt}) {
            WriteFile(Below(root, name), "same " + name);
            SetModified(Below(root, name), SameSeconds);
#ifndef _WIN32
            // Mode bits are set only where POSIX permissions exist.
            ChangeMode(Below(root, name), 0644);
#endif
        }
    }

    // Builds one expected per-folder log line. For example, Line(-1, "/t/src", "/t/tgt") gives "-1
    // ||| /t/src ||| /t/tgt\r\n", with the CRLF ending that every expected log line in this file
    // uses.
    static std::string Line(int value, const std::string& source, const std::string& target) {
        return std::to_string(value) + " ||| " + source + " ||| " + target + "\r\n";
    }

    // Both paths are built from Temp when the fixture is constructed, before SetUp runs, and are
    // kept as plain strings.
    const std::string Src = Temp / "src";
    const std::string Tgt = Temp / "tgt";
};

// ---- Mirror and copy over flat folders ----

struct FlatCase {
    // Name is what CaseName() and PrintTo use to label the instance in gtest output.
    const char* Name;
    std::uint8_t Flags;
    Names SourceNames;
    Names TargetNames;
    // Expected is the target tree after the run, in TreeOf's form: relative names, with a trailing
    // '/' on folders.
    Tree Expected;
    // Files and Folders are the expected FileCount and FolderCount. Only source entries are
    // counted, so target-only entries never add to them.
    std::int64_t Files;
    std::int64_t Folders;

    // Makes gtest print a failing parameter by its name instead of dumping the struct's bytes.
    friend void PrintTo(const FlatCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncFlatCases : public SyncFoldersTest, public ::testing::WithParamInterface<FlatCase> {};

TEST_P(SyncFlatCases, BringsTheTargetInLineAndCountsTheSourcesEntries) {
    const FlatCase& c = GetParam();
    Source(c.SourceNames);
    Target(c.TargetNames);

    // A single SyncFolderPair call does the whole job for the case; every check after it reads the
    // resulting state.
    EXPECT_TRUE(SyncFolderPair(Src, Tgt, c.Flags));

    EXPECT_EQ(TreeOf(Tgt), c.Expected);
    // Only source files can read "new <name>". Finding that text in the target proves each file
    // came from the source, not that a target file of the same name was kept.
    for (const std::string& name : c.SourceNames) {
        if (!name.ends_with('/')) {
            EXPECT_EQ(ReadFile(Below(Tgt, name)), "new " + name) << name;
        }
    }
    EXPECT_EQ(SyncProgress.FileCount, c.Files);
    EXPECT_EQ(SyncProgress.FolderCount, c.Folders);
    // Because Make gives same-named files different contents, every counted source file must also
    // have been copied.
    EXPECT_EQ(SyncProgress.CopiedFiles, c.Files) << "every source file differs from its target";
    EXPECT_EQ(LogBesideDeletions(), "");
}

// Worked cases: with source {b} and target {a}, mirror deletes a and copies b, giving {b}, while
// copy keeps a, giving {a, b}; both count one file. MirrorEmptySource counts 0 even though the
// target held s/. MirrorEmptyTarget counts 3 files (a, b, s/c) and 1 folder (s). SyncFolderPair
// empties the target on an empty source, unlike SyncFolders below.
INSTANTIATE_TEST_SUITE_P(
    MirrorAndCopy, SyncFlatCases,
    ::testing::Values(
        FlatCase{"MirrorSourceAB_TargetA", SyncMirror, {"a", "b"}, {"a"}, {"a", "b"}, 2, 0},
        FlatCase{"CopySourceAB_TargetA", SyncCopy, {"a", "b"}, {"a"}, {"a", "b"}, 2, 0},
        FlatCase{"MirrorSourceB_TargetA", SyncMirror, {"b"}, {"a"}, {"b"}, 1, 0},
        FlatCase{"CopySourceB_TargetA", SyncCopy, {"b"}, {"a"}, {"a", "b"}, 1, 0},
        FlatCase{"MirrorSourceA_TargetABC", SyncMirror, {"a"}, {"a", "b", "c"}, {"a"}, 1, 0},
        FlatCase{"CopySourceA_TargetABC", SyncCopy, {"a"}, {"a", "b", "c"}, {"a", "b", "c"}, 1, 0},
        FlatCase{"MirrorSourceA_TargetB", SyncMirror, {"a"}, {"b"}, {"a"}, 1, 0},
        FlatCase{"CopySourceA_TargetB", SyncCopy, {"a"}, {"b"}, {"a", "b"}, 1, 0},
        FlatCase{"MirrorEmptySource", SyncMirror, {}, {"a", "b", "s/", "s/c"}, {}, 0, 0},
        FlatCase{"CopyEmptySource", SyncCopy, {}, {"a", "b"}, {"a", "b"}, 0, 0},
        FlatCase{"MirrorEmptyTarget",
                 SyncMirror,
                 {"a", "b", "s/", "s/c"},
                 {},
                 {"a", "b", "s/", "s/c"},
                 3,
                 1},
        FlatCase{"CopyEmptyTarget", SyncCopy, {"a", "s/", "s/c"}, {}, {"a", "s/", "s/c"}, 2, 1},
        FlatCase{"BothEmpty", SyncMirror, {}, {}, {}, 0, 0},
        // Only the mirror bit counts: with it every flag value mirrors, without it none does.
        FlatCase{"NoFlagsCopy", 0, {"b"}, {"a"}, {"a", "b"}, 1, 0},
        FlatCase{"BothFlagsMirror", SyncMirror | SyncCopy, {"b"}, {"a"}, {"b"}, 1, 0}),
    CaseName());

// ---- Names, times and permissions ----

#ifndef _WIN32
// Names of a case-sensitive file system, in the POSIX locale's order; the Windows names are the
// platform tests' part.
TEST_F(SyncFoldersTest, NamesDifferingOnlyInCaseAreKeptApartAndStayStable) {
    // On a case-sensitive file system all seven names are distinct. The target's report.txt and
    // a.TXT match no source name exactly, so mirror must delete them and copy the source's own
    // spellings.
    Source({"A.txt", "a.txt", "Report.TXT", "D/", "D/x", "d/", "d/y"});
    Target({"report.txt", "a.TXT"});

    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncMirror));
    // Equal trees mean both D and d survive with their own children, and the two case-variant
    // target files are gone.
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src)) << "only exactly equal names match";
    EXPECT_EQ(ReadFile(Below(Tgt, "A.txt")), "new A.txt");
    EXPECT_EQ(ReadFile(Below(Tgt, "a.txt")), "new a.txt");

    // The counts checked after this belong to the second run alone.
    ResetProgress("");
    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncMirror));
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src));
    // Five files: A.txt, a.txt, Report.TXT, D/x and d/y.
    EXPECT_EQ(SyncProgress.FileCount, 5);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0) << "a second run finds nothing changed";
}

TEST_F(SyncFoldersTest, MirrorInALanguageLocaleMatchesExactNamesAndStaysStable) {
    // The locale name is copied into a std::string at once, because setlocale may overwrite the
    // buffer it returned on its next call.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // A null return means the locale cannot be set here, so the test is skipped rather than run
    // under the wrong collation.
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr)
        GTEST_SKIP() << "the locale en_US.UTF-8 is not generated here (make test generates it)";
    // Accented and unaccented, upper and lower case, punctuation the language order skips.
    Source({"\xc3\x84pfel", "apfel", "Apfel", "a-b", "ab", "_x", "x/", "x/\xc3\xa9", "X/", "X/e"});
    Target({"\xc3\xa4pfel", "APFEL", "a_b", "x/", "x/E"});

    // Both runs' results go into locals so that the locale can be restored straight after the
    // second run. Every check then runs under the saved locale, whatever the outcome.
    bool first = SyncFolderPair(Src, Tgt, SyncMirror);
    std::set<std::string> afterFirst = TreeOf(Tgt);
    ResetProgress("");
    bool second = SyncFolderPair(Src, Tgt, SyncMirror);
    std::int64_t copiedBySecond = SyncProgress.CopiedFiles;
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_TRUE(first);
    EXPECT_EQ(afterFirst, TreeOf(Src));
    EXPECT_TRUE(second);
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src));
    // With exact-name matching, the second run must find every file already equal even though the
    // language order sorts these names differently from byte order.
    EXPECT_EQ(copiedBySecond, 0) << "a second run finds nothing changed";
}
#endif

TEST_F(SyncFoldersTest, TargetTakesExactTimesAndPermissionsSoASecondRunCopiesNothing) {
    Source({"a", "s/", "s/b", "s/t/", "s/t/c"});
    // The odd second and the fraction make sure the engine carries times finer than whole or even
    // seconds to the target.
    SetModifiedExactly(Below(Src, "a"), SameSeconds + 1, 500); // an odd second, a fraction
#ifndef _WIN32
    ChangeMode(Below(Src, "a"), 0751);
    ChangeMode(Below(Src, "s/t/c"), 0400);
#endif
    Target({"a", "s/", "s/b"});

    // ASSERT stops the test here, because the time and mode checks below mean nothing if the first
    // run failed.
    ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
    EXPECT_EQ(ModifiedNs(Below(Tgt, "a")), ModifiedNs(Below(Src, "a")));
#ifndef _WIN32
    // Modes are compared exactly, including one with execute bits and one read-only for the owner.
    EXPECT_EQ(Permissions(Below(Tgt, "a")), 0751u);
    EXPECT_EQ(Permissions(Below(Tgt, "s/t/c")), 0400u);
#endif

    ResetProgress("");
    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
    // Three files (a, s/b, s/t/c) and two folders (s, s/t). Every one is found equal, so neither
    // files nor bytes are copied.
    EXPECT_EQ(SyncProgress.FileCount, 3);
    EXPECT_EQ(SyncProgress.FolderCount, 2);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.CopiedBytes, 0);
}

// The temporary folder keeps times to the nanosecond: a save of the same size 1.4 s after the
// backed-up one is a change there, for the run and for the dry run that plans it alike.
TEST_F(SyncFoldersTest, ASameSizeSaveWithinTwoSecondsIsCopiedWhereTheTargetKeepsFinerTimes) {
    const std::string file = Below(Src, "invoice.txt");
    WriteFile(file, "100 EUR");
    // First save at 1700000000.2 s. The second save below is at 1700000001.6 s, 1.4 s later, and
    // the same size: "100 EUR" and "999 EUR" are both 7 bytes.
    SetModifiedExactly(file, 1700000000, 200000000);
    ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror));

    WriteFile(file, "999 EUR");
    SetModifiedExactly(file, 1700000001, 600000000);
    // planned records the steps of a run given Options(true) and taken those of one given
    // Options(false). FirstStepApart returning "" is the test's demand that the two lists agree.
    StepRecord planned{Tgt, {}};
    ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror, planned.Options(true)));
    StepRecord taken{Tgt, {}};
    // The run with Options(true) still leaves the file to be copied by the next run, as
    // CopiedFiles being 1 shows, so it did not write the target.
    ResetProgress("");
    ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror, taken.Options(false)));
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(ReadFile(Below(Tgt, "invoice.txt")), "999 EUR");
    EXPECT_EQ(FirstStepApart(planned, taken), "");

    ResetProgress("");
    // Once the target holds the exact time, a plain run finds the file equal again.
    ASSERT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
    EXPECT_EQ(SyncProgress.CopiedFiles, 0) << "a second run copies nothing";
}

TEST_F(SyncFoldersTest, ChangeOfTimePermissionsOrSizeAloneMakesTheFileBeCopied) {
    // Starts from a file that is equal on both sides. Each case then changes one property of the
    // source copy only.
    Same("f");
    struct Case {
        const char* Name;
        // A plain function pointer is enough, because captureless lambdas convert to it.
        void (*Change)(const std::string& path);
    };
    // The cases run in sequence on the same file. After each copy the target equals the source
    // again, so the next case's change is the only difference the run can see.
    for (const Case& c : {
#ifndef _WIN32
             Case{"permissions", [](const std::string& f) { ChangeMode(f, 0600); }},
#endif
             Case{"time", [](const std::string& f) { SetModified(f, SameSeconds + 10); }},
             Case{"size",
                  [](const std::string& f) {
                      WriteFile(f, "same f, longer");
                      SetModified(f, SameSeconds + 10);
                  }},
         }) {
        SCOPED_TRACE(c.Name);
        // Counters are reset per case, so CopiedFiles of 1 is that case's single copy.
        ResetProgress("");
        c.Change(Below(Src, "f"));

        // Copy mode is used; the check is about what counts as a change, not about deletion.
        EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncCopy));

        EXPECT_EQ(SyncProgress.CopiedFiles, 1);
        EXPECT_EQ(ReadFile(Below(Tgt, "f")), ReadFile(Below(Src, "f")));
#ifndef _WIN32
        EXPECT_EQ(Permissions(Below(Tgt, "f")), Permissions(Below(Src, "f")));
#endif
        EXPECT_EQ(ModifiedNs(Below(Tgt, "f")), ModifiedNs(Below(Src, "f")));
    }
}

TEST_F(SyncFoldersTest, CountsEveryVisitedSourceEntryButNoTargetOnlyOne) {
    Same("d1/f1");
    Source({"d2/", "d2/e/", "d2/e/f2", "g"});
    Target({"x/", "x/y", "z"});

    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncMirror));

    // Three folders: d1 matched, d2 new and e inside d2. The target-only x is not counted.
    EXPECT_EQ(SyncProgress.FolderCount, 3) << "d1 matched, d2 new, e inside the new tree";
    // Three files: f1 unchanged, f2 and g new. Target-only y and z are not counted.
    EXPECT_EQ(SyncProgress.FileCount, 3) << "f1 unchanged, f2 and g new";
    // Only f2 and g are copied; f1 was made equal by Same.
    EXPECT_EQ(SyncProgress.CopiedFiles, 2);
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src));
}

// ---- Files and folders of the same name ----

struct SwapCase {
    const char* Name;
    std::uint8_t Flags;
    Names SourceNames;
    Names TargetNames;
    // Left empty for the mirror cases, which never compare it.
    std::string Conflict; // what copy mode finds in the way: "file" or "folder"
};

class SyncSwaps : public SyncFoldersTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SyncSwaps, MirrorConvergesInOneRunAndCopyModeKeepsBothAndSaysWhy) {
    const SwapCase& c = GetParam();
    Source(c.SourceNames);
    Target(c.TargetNames);
    // These names sort after x. They show that the walk goes on past the file-versus-folder clash
    // in both modes.
    Source({"later", "z/", "z/inside"}); // entries after the swap are backed up all the same
    // Snapshot of the target before the run, used as the base of copy mode's expected tree.
    const Tree before = TreeOf(Tgt);
    // Only the exact SyncMirror value takes the mirror branch; the cases use no other flag
    // combination.
    const bool mirror = c.Flags == SyncMirror;

    bool result = SyncFolderPair(Src, Tgt, c.Flags);

    // Mirror resolves the clash and succeeds. Copy mode, which may not delete, reports failure.
    EXPECT_EQ(result, mirror);
    if (mirror) {
        EXPECT_EQ(LogBesideDeletions(), "");
        EXPECT_EQ(TreeOf(Tgt), TreeOf(Src));
        ResetProgress("");
        EXPECT_TRUE(SyncFolderPair(Src, Tgt, c.Flags));
        EXPECT_EQ(SyncProgress.CopiedFiles, 0) << "a second run finds nothing to do";
    } else {
        // One reason line naming the source entry, followed by the line for the top pair.
        EXPECT_EQ(SyncProgress.RunLog.Get(),
                  "cannot copy " + Below(Src, "x") + ": the backup has a " + c.Conflict +
                      " of that name, and copy mode deletes nothing\r\n" + Line(-1, Src, Tgt));
        // Copy mode leaves the clashing target entry as it was and adds only the later entries.
        Tree expected = before;
        expected.insert({"later", "z/", "z/inside"});
        EXPECT_EQ(TreeOf(Tgt), expected) << "the backup's entry stays";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileAndFolder, SyncSwaps,
    ::testing::Values(SwapCase{"MirrorFolderOverFile", SyncMirror, {"x/", "x/inside"}, {"x"}, ""},
                      SwapCase{"MirrorFileOverFolder", SyncMirror, {"x"}, {"x/", "x/inside"}, ""},
                      SwapCase{"CopyFolderOverFile", SyncCopy, {"x/", "x/inside"}, {"x"}, "file"},
                      SwapCase{
                          "CopyFileOverFolder", SyncCopy, {"x"}, {"x/", "x/inside"}, "folder"}),
    CaseName());

// ---- Order of the steps, seen through a copy that fails ----

struct OrderCase {
    const char* Name;
    Names SourceNames;
    Names TargetNames;
    // Passed to InjectFault before the failure count of 1. In SourceInNameOrder a value of 1 lets
    // a be created and makes B fail, so 0 makes the first created file fail.
    int PassingCreates;
    Tree Expected;
    // The failing entry is named by its target path in the expected log.
    std::string Failed; // the entry whose copy fails
    int LoggedValue;

    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncOrderCases : public SyncFoldersTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SyncOrderCases, AFailingCopyIsToldAndEveryOtherStepIsDone) {
    const OrderCase& c = GetParam();
    Source(c.SourceNames);
    Target(c.TargetNames);
    // Kept alive for the whole run, so the creates that the cases count happen one by one in walk
    // order.
    OneCopyAtATime inWalkOrder;
    // The chosen create fails with no_space_on_device, which the log must report as no space on
    // the target.
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device, c.PassingCreates, 1);

    // One failed copy makes the whole run return false, even though every other step is still
    // done.
    EXPECT_FALSE(SyncFolderPair(Src, Tgt, SyncMirror));

    EXPECT_EQ(TreeOf(Tgt), c.Expected);
    // LogBesideDeletions is expected to hold exactly the one reason line plus the top pair's line
    // carrying the case's value.
    EXPECT_EQ(LogBesideDeletions(), "no space left on the target: " + Below(Tgt, c.Failed) +
                                        "\r\n" + Line(c.LoggedValue, Src, Tgt));
}

INSTANTIATE_TEST_SUITE_P(
    Mirror, SyncOrderCases,
    ::testing::Values(
        // a sorts first: it is deleted before b's copy fails.
        OrderCase{"DeletionBeforeCopy", {"b"}, {"a"}, 0, {}, "b", -1},
        // a's copy fails first: b, sorting after it, is still deleted.
        OrderCase{"CopyBeforeDeletion", {"a"}, {"b"}, 0, {}, "a", -1},
        // Folders first, then names ignoring case: s, a, B, c; the second file fails.
        OrderCase{"SourceInNameOrder", {"c", "B", "a", "s/"}, {}, 1, {"s/", "a", "c"}, "B", -1},
        // A matched file that cannot be replaced keeps its old backup; the value is 0.
        OrderCase{"MatchedFile", {"a", "b"}, {"a", "c"}, 0, {"a", "b"}, "a", 0}),
    CaseName());

// d1/d2/changed is the only matched file. Folders are walked first, so its replacement is the
// first create of the run and the one that fails.
TEST_F(SyncFoldersTest, FailureDeepDownIsToldOnceWithOneLinePerLevelAndTheRestIsBackedUp) {
    Source({"d1/", "d1/d2/", "d1/d2/changed", "d1/d2/later", "d1/z", "z"});
    Target({"d1/", "d1/d2/", "d1/d2/changed"});
    // The old backup content is saved so the test can prove that the failed replacement left it
    // untouched.
    const std::string old = ReadFile(Below(Tgt, "d1/d2/changed"));
    // Only the replacement's temporary file is refused.
    OneCopyAtATime inWalkOrder;
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device, 0, 1);

    // Below(x, "") is passed for both roots; the outermost expected line repeats these exact
    // strings.
    EXPECT_FALSE(SyncFolders(Below(Src, ""), Below(Tgt, ""), SyncMirror));

    // One reason line, then one Line per enclosing level from d1/d2 out to the top. Every value
    // here is 0.
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              "no space left on the target: " + Below(Tgt, "d1/d2/changed") + "\r\n" +
                  Line(0, Below(Src, "d1/d2"), Below(Tgt, "d1/d2")) +
                  Line(0, Below(Src, "d1"), Below(Tgt, "d1")) +
                  Line(0, Below(Src, ""), Below(Tgt, "")))
        << "the outermost line names the job's folders as passed";
    EXPECT_EQ(ReadFile(Below(Tgt, "d1/d2/changed")), old);
    // d1/d2/later, d1/z and z are all copied, so the failure stopped nothing outside that one
    // file.
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src)) << "every later entry at every level";
}

TEST_F(SyncFoldersTest, StepThatThrowsFailsItsFolderWithAReasonAndTheLevelsAboveGoOn) {
    Source({"d/", "d/a/", "d/a/f", "d/b", "z"});
    Target({"d/", "d/a/"});
    // The listings of the top pair and of d go through; the listing of d/a runs out of memory.
    platform::InjectFault(FaultPoint::Allocation, std::errc::not_enough_memory, 4, 1);

    EXPECT_FALSE(SyncFolderPair(Src, Tgt, SyncMirror));

    // The failure is reported as the walk of d ending, followed by only the top pair's line. It is
    // not reported as a separate failure of d/a.
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              "cannot go on in " + Below(Src, "d") + ": out of memory\r\n" + Line(0, Src, Tgt));
    // Inside d nothing more happens (no d/a/f, no d/b), while the top level still copies z.
    EXPECT_EQ((TreeOf(Tgt)), (Tree{"d/", "d/a/", "z"})) << "d's walk ends, the top goes on";
}

#ifndef _WIN32
// ---- What an unprivileged user is refused ----
// (POSIX permissions; the Windows refusals are the platform tests' part.)

struct RefusalCase {
    const char* Name;
    std::uint8_t Flags;
    Names SourceNames;
    Names TargetNames;
    // Files made equal on both sides with Same, so only the listed differences can cause a step.
    Names SameNames;
    // Passed to RunUnprivileged as the path that the unprivileged run cannot change.
    std::string Closed; // a folder below the temporary root that stays root's
    Tree Expected;
    // The expected result of WholeOutcome: the run's result as "true" or "false", a '|', then the
    // log.
    std::string LoggedLines; // "{" and "}" stand for the two top folders

    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }
};

class SyncRefusals : public SyncFoldersTest, public ::testing::WithParamInterface<RefusalCase> {};

// The expected log with its placeholders: "{" and "}" the top source and target folders, "[" and
// "]" the source and target folders "sub" below them.
std::string WithFolders(std::string text, const std::string& src, const std::string& tgt) {
    std::string out;
    for (char ch : text)
        out += ch == '{'   ? src
               : ch == '}' ? tgt
               : ch == '[' ? Below(src, "sub")
               : ch == ']' ? Below(tgt, "sub")
                           : std::string(1, ch);
    return out;
}

TEST_P(SyncRefusals, RefusedDeletionsAndCopiesAreToldAndTheWalkGoesOn) {
    // The test is skipped when running as an unprivileged user cannot produce a refused entry
    // here.
    if (!KeepsEntriesFromUnprivileged())
        GTEST_SKIP() << "a folder out of an ordinary user's reach takes running as root";
    const RefusalCase& c = GetParam();
    Source(c.SourceNames);
    Target(c.TargetNames);
    for (const std::string& name : c.SameNames)
        Same(name);

    // The sync runs inside RunUnprivileged, with Temp / c.Closed out of its reach. The lambda
    // returns the whole result-and-log string for comparison.
    std::string outcome = RunUnprivileged(
        Temp.Path(), [&] { return WholeOutcome(SyncFolderPair(Src, Tgt, c.Flags)); },
        {Temp / c.Closed});

    // Every line: a refused deletion is told as such and never named as done.
    EXPECT_EQ(outcome, WithFolders(c.LoggedLines, Src, Tgt));
    EXPECT_EQ(TreeOf(Tgt), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Unprivileged, SyncRefusals,
    ::testing::Values(
        RefusalCase{"MainPhaseDeletionRefused",
                    SyncMirror,
                    {"b"},
                    {"a"},
                    {},
                    "tgt",
                    {"a"},
                    "false|cannot delete }/a: Permission denied\r\n1 ||| { ||| }\r\n"
                    "cannot create }/b: Permission denied\r\n-1 ||| { ||| }\r\n"},
        RefusalCase{"TailPhaseDeletionsRefusedEachTold",
                    SyncMirror,
                    {},
                    {"b", "c"},
                    {"a"},
                    "tgt",
                    {"a", "b", "c"},
                    "false|cannot delete }/b: Permission denied\r\n"
                    "cannot delete }/c: Permission denied\r\n"},
        RefusalCase{"TailPhaseDeletionRefusedOneLevelDown",
                    SyncMirror,
                    {},
                    {"sub/b"},
                    {"sub/a"},
                    "tgt/sub",
                    {"sub/", "sub/a", "sub/b"},
                    "false|cannot delete ]/b: Permission denied\r\n0 ||| { ||| }\r\n"},
        RefusalCase{"CopyModeDeletesNothing",
                    SyncCopy,
                    {},
                    {"b", "c"},
                    {"a"},
                    "tgt",
                    {"a", "b", "c"},
                    "true|"},
        RefusalCase{"ReplacementRefused",
                    SyncMirror,
                    {"a"},
                    {"a"},
                    {},
                    "tgt",
                    {"a"},
                    "false|cannot create }/a: Permission denied\r\n0 ||| { ||| }\r\n"}),
    CaseName());

struct BadEntryCase {
    const char* Name;
    // Either "m" or "m/". It sorts before m2 and z, so entries after it at its own level must
    // still be handled.
    std::string Entry;                             // below src/a/b, sorting before its sibling z
    // Runs inside the unprivileged run and is given the source path of m.
    std::function<void(const std::string&)> Spoil; // makes the source entry bad
    std::string Reason;                            // the reason line's start: what and the path
    std::errc Error;
};

// Each case gets a fresh TempFolder so earlier cases leave nothing behind. The fixture's Src and
// Tgt are not used here.
TEST_F(SyncFoldersTest, BadEntryInTheMiddleIsToldAndEverythingElseIsBackedUp) {
    for (const BadEntryCase& c : {
             BadEntryCase{"unreadable file", "m", [](const std::string& m) { ChangeMode(m, 0); },
                          "read", std::errc::permission_denied},
             BadEntryCase{"file gone between listing and copy", "m",
                          [](const std::string&) {
                              platform::InjectFault(FaultPoint::Open,
                                                    std::errc::no_such_file_or_directory, 0, 1);
                          },
                          "read", std::errc::no_such_file_or_directory},
             BadEntryCase{"unreadable new folder", "m/",
                          [](const std::string& m) { ChangeMode(m, 0); }, "read folder",
                          std::errc::permission_denied},
         }) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const std::string src = temp / "src";
        const std::string tgt = temp / "tgt";
        // Folders are walked first (a, then a/b), so m is the first file the run reaches. The
        // other entries cover both deeper and shallower levels.
        Make(src, {"a/", "a/b/", "a/b/" + c.Entry, "a/b/m2", "a/b/z", "a/zz", "zzz"}, "new");
        // Target-only "gone" entries at two levels must still be deleted despite the bad entry.
        Make(tgt, {"a/", "a/b/", "a/b/gone", "gone"}, "old");
        // The expected target is the whole source tree minus the bad entry. For "m/" the erased
        // key is "a/b/m/", in TreeOf's folder form.
        Tree expected = TreeOf(src);
        expected.erase("a/b/" + c.Entry);
        // The same path serves for both the file and the folder form of the entry.
        const std::string bad = Below(src, "a/b/m");

        OneCopyAtATime inWalkOrder; // the file that goes is the first one opened
        std::string outcome = RunUnprivileged(temp.Path(), [&] {
            // Spoiling happens inside the unprivileged run, so mode 0 actually keeps the entry
            // from being read. In the vanishing case the first open fails, and that open is m's.
            c.Spoil(bad);
            return Outcome(SyncFolderPair(src, tgt, SyncMirror));
        });
        // Any injected fault is cleared and the entry gets an ordinary mode back before the next
        // case.
        platform::ClearFaults();
        ChangeMode(bad, 0755);

        // The reason line names the source entry, followed by three level lines: -1 for a/b, where
        // the copy failed, then 0 for a and 0 for the top.
        EXPECT_EQ(outcome, "false|" + ReasonLine(c.Reason, bad, c.Error) +
                               Line(-1, Below(src, "a/b"), Below(tgt, "a/b")) +
                               Line(0, Below(src, "a"), Below(tgt, "a")) + Line(0, src, tgt));
        EXPECT_EQ(TreeOf(tgt), expected) << "every other entry at every level, deletions too";
    }
}

TEST_F(SyncFoldersTest, ReadOnlyFilesAndFoldersOfTheBackupAreChangedByAnOrdinaryUser) {
    Source({"replaced", "ro/", "ro/replaced", "ro/added"});
    Target({"replaced", "deleted", "ro/", "ro/replaced", "ro/deleted", "gone/", "gone/s/",
            "gone/s/f"});
    // Files that will be replaced or deleted are made read-only in the backup beforehand.
    for (const char* file : {"replaced", "deleted", "ro/replaced", "ro/deleted", "gone/s/f"})
        ChangeMode(Below(Tgt, file), 0444);

    // Folder modes are set inside the unprivileged run. That includes gone and gone/s, which must
    // be deleted along with the read-only file below them.
    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        // Backup copies of read-only folders, one of whose source is read-only still.
        for (const char* folder : {"ro", "gone/s", "gone"})
            ChangeMode(Below(Tgt, folder), 0555);
        ChangeMode(Below(Src, "ro"), 0555);
        return Outcome(SyncFolderPair(Src, Tgt, SyncMirror));
    });
    // Source ro gets a writable mode back after the run.
    ChangeMode(Below(Src, "ro"), 0755);

    // No refusal is logged: read-only files and folders in the backup do not stop an ordinary
    // user's mirror run.
    EXPECT_EQ(outcome, "true|");
    EXPECT_EQ(TreeOf(Tgt), TreeOf(Src));
    for (const char* file : {"replaced", "ro/replaced", "ro/added"})
        EXPECT_EQ(ReadFile(Below(Tgt, file)), ReadFile(Below(Src, file))) << file;
    // The backup's ro ends with the source's 0555 after its contents were changed.
    EXPECT_EQ(Permissions(Below(Tgt, "ro")), 0555u) << "the folder keeps its source's mode";
}

TEST_F(SyncFoldersTest, FolderThatCannotBeReadIsToldAndNothingBelowItIsDeleted) {
    struct Case {
        const char* Name;
        std::uint8_t Flags;
        std::string Closed;
        unsigned Mode;
        std::string Logged; // placeholders as WithFolders has them
        Tree Expected;
    };
    // mirrored is the expected tree for mirror runs: y deleted at the top, z copied, sub left as
    // it was.
    const Tree kept{"sub/", "sub/a", "sub/only-in-target"};
    const Tree mirrored{"sub/", "sub/a", "sub/only-in-target", "z"};
    for (const Case& c : {
             // Mode 0000 shuts the folder fully. 0400 allows listing but not entering, and the run
             // must treat it as unreadable too.
             Case{"source closed", SyncMirror, "src/sub", 0000,
                  "cannot read folder [: Permission denied\r\n0 ||| [ ||| ]\r\n"
                  "0 ||| { ||| }\r\n",
                  mirrored},
             Case{"source not enterable", SyncMirror, "src/sub", 0400,
                  "cannot read folder [: Permission denied\r\n0 ||| [ ||| ]\r\n"
                  "0 ||| { ||| }\r\n",
                  mirrored},
             Case{"target closed", SyncMirror, "tgt/sub", 0000,
                  "cannot read folder ]: Permission denied\r\n0 ||| [ ||| ]\r\n"
                  "0 ||| { ||| }\r\n",
                  mirrored},
             Case{"source closed, copy mode",
                  SyncCopy,
                  "src/sub",
                  0000,
                  "cannot read folder [: Permission denied\r\n0 ||| [ ||| ]\r\n"
                  "0 ||| { ||| }\r\n",
                  {"sub/", "sub/a", "sub/only-in-target", "y", "z"}},
             Case{"top source closed",
                  SyncMirror,
                  "src",
                  0000,
                  "cannot read folder {: Permission denied\r\n0 ||| { ||| }\r\n",
                  {"sub/", "sub/a", "sub/only-in-target", "y"}},
         }) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        std::string src = temp / "src";
        std::string tgt = temp / "tgt";
        // Each case builds its own trees in a fresh TempFolder. sub is matched on both sides and
        // holds a target-only file.
        WriteFile(Below(src, "sub/a"), "a");
        WriteFile(Below(src, "z"), "z");
        WriteFile(Below(tgt, "sub/a"), "old a");
        WriteFile(Below(tgt, "sub/only-in-target"), "keep");
        WriteFile(Below(tgt, "y"), "only the top level's");

        std::string outcome = RunUnprivileged(temp.Path(), [&] {
            // The folder is closed inside the unprivileged run, so the refusal really happens.
            ChangeMode(temp / c.Closed, c.Mode);
            return Outcome(SyncFolderPair(src, tgt, c.Flags));
        });
        // An ordinary mode is restored after the run.
        ChangeMode(temp / c.Closed, 0755);

        EXPECT_EQ(outcome, "false|" + WithFolders(c.Logged, src, tgt));
        EXPECT_EQ(TreeOf(tgt), c.Expected);
        // The matched sub/a keeps its old content in every case, so nothing inside an unreadable
        // pair is replaced.
        EXPECT_EQ(ReadFile(Below(tgt, "sub/a")), "old a");
        EXPECT_TRUE(TreeOf(tgt).contains("sub/only-in-target")) << "never under such a folder";
    }
}

TEST_F(SyncFoldersTest, NewFolderThatCannotBeReadFailsItsTreeCopyAndSaysWhy) {
    Source({"new/", "new/a"});

    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        // The new source folder cannot be read at all.
        ChangeMode(Below(Src, "new"), 0000);
        return Outcome(SyncFolderPair(Src, Tgt, SyncMirror));
    });

    // The reason line names the source folder, followed by a -1 line for the top pair.
    EXPECT_EQ(outcome,
              "false|" +
                  ReasonLine("read folder", Below(Src, "new"), std::errc::permission_denied) +
                  Line(-1, Src, Tgt));
    // Empty target: no folder for new is left behind after its tree copy fails.
    EXPECT_TRUE(TreeOf(Tgt).empty());
}

// A path of exactly `length` bytes that lengthens root by folders of 200 bytes at most.
std::string DeepFolder(std::string root, std::size_t length) {
    // Adds 201 bytes ("/" plus 200 'd's) while a whole segment still fits. For example, a 10-byte
    // root and length 3800 take 18 segments to reach 3628, then a last segment of 3800 - 3628 - 1
    // = 171 bytes. The result expects length > root.size() + 1.
    while (root.size() + 201 < length)
        root += "/" + std::string(200, 'd');
    return root + "/" + std::string(length - root.size() - 1, 'd');
}

TEST_F(SyncFoldersTest, PathLongerThanTheSystemAllowsFailsTheRunWithALineThatSaysSo) {
    // A source file's path of 4,052 bytes, which the system allows, in a target 240 bytes
    // deeper, which it does not; a short name beside it fits in both.
    const std::string sourceFolder = DeepFolder(Src, 3800);
    const std::string targetFolder = DeepFolder(Tgt, 3800 + 240);
    // The source folder is 3800 bytes, so the name is 4052 - 3800 - 1 = 251 bytes. The same name
    // below the 4040-byte target folder makes a 4292-byte path.
    const std::string name(4052 - sourceFolder.size() - 1, 'n');
    WriteFile(sourceFolder + "/" + name, "long");
    WriteFile(sourceFolder + "/z", "short");
    stdfs::create_directories(targetFolder);

    // SyncFolderPair is called on the deep folders directly, so the log lines name them.
    EXPECT_FALSE(SyncFolderPair(sourceFolder, targetFolder, SyncMirror));

    // The reason line names the target path that could not be created, followed by a -1 line for
    // the pair.
    EXPECT_EQ(SyncProgress.RunLog.Get(), ReasonPrefix("create", targetFolder + "/" + name) +
                                             "the path is longer than this system allows\r\n" +
                                             Line(-1, sourceFolder, targetFolder));
    // The short z is still copied; only the long name fails.
    EXPECT_EQ(TreeOf(targetFolder), Tree{"z"});
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
}

// ---- Links, entries without data, leftovers ----

TEST_F(SyncFoldersTest, MirrorRemovesLinksInTheTargetButNeverWhatTheyLeadTo) {
    WriteFile(Temp / "elsewhere/inner/x", "x");
    WriteFile(Temp / "elsewhere/y", "y");
    const Tree elsewhere = TreeOf(Temp / "elsewhere");
    Source({"a", "matched/", "matched/m"});
    // matched is a link in the target where the source has a real folder. The link must be
    // replaced by a real folder rather than followed.
    MakeLink(Temp / "elsewhere", Below(Tgt, "matched"));
    MakeLink(Temp / "elsewhere", Below(Tgt, "folder-link"));
    MakeLink(Temp / "elsewhere/y", Below(Tgt, "file-link"));
    // Deleting gone must remove the link inside it without entering what the link leads to.
    WriteFile(Below(Tgt, "gone/z"), "z");
    MakeLink(Temp / "elsewhere", Below(Tgt, "gone/link-inside"));

    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncMirror));

    EXPECT_EQ((TreeOf(Tgt)), (Tree{"a", "matched/", "matched/m"})) << "a real folder for the link";
    // The tree the links lead to stays exactly as it was.
    EXPECT_EQ(TreeOf(Temp / "elsewhere"), elsewhere);
    EXPECT_EQ(ReadFile(Temp / "elsewhere/y"), "y");
}

TEST_F(SyncFoldersTest, LinksInTheSourceAreFollowedExceptBackUpTheTree) {
    WriteFile(Temp / "elsewhere/x", "x");
    Source({"a", "s/", "s/b"});
    MakeLink(Temp / "elsewhere", Below(Src, "linked"));
    // s/up and s/root both lead back to Src, so following them would copy the tree into itself.
    MakeLink("..", Below(Src, "s/up"));
    MakeLink(Src, Below(Src, "s/root"));
    // linked is copied as a real folder with its content; the two links up the tree leave no
    // entry.
    const Tree expected{"a", "linked/", "linked/x", "s/", "s/b"};

    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
    EXPECT_EQ(TreeOf(Tgt), expected);

    // Matched folders are walked by the same rule.
    stdfs::create_directory(Below(Tgt, "s/up"));
    ResetProgress("");
    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_F(SyncFoldersTest, EntriesWithoutDataInTheSourceNeitherHangNorTravel) {
    Source({"a", "s/", "s/b"});
    // A fifo, a socket, a link to /dev/null and a dangling link are all left out. The run still
    // succeeds and copies only a and s/b.
    MakeFifo(Below(Src, "fifo"));
    MakeFifo(Below(Src, "s/fifo"));
    MakeSocket(Below(Src, "socket"));
    MakeLink("/dev/null", Below(Src, "device"));
    MakeLink(Temp / "nowhere", Below(Src, "dangling"));

    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));

    EXPECT_EQ((TreeOf(Tgt)), (Tree{"a", "s/", "s/b"}));
}
#endif

TEST_F(SyncFoldersTest, LeftoverTemporaryFilesGoFromTheTargetAndNeverComeFromTheSource) {
    // A name of the engine's temporary form, placed at several depths on both sides.
    const std::string temp = ".~varnholt.0123456789abcdef.tmp";
    // The same rules are checked for mirror and for copy mode.
    for (std::uint8_t flags : {SyncMirror, SyncCopy}) {
        SCOPED_TRACE(static_cast<int>(flags));
        Source({"s/", "s/a", "empty/", "only-source/", temp, "s/" + temp, "only-source/" + temp});
        Target({"s/", "empty/", temp, "s/" + temp, "empty/" + temp});

        EXPECT_TRUE(SyncFolderPair(Src, Tgt, flags));

        // Every temporary-named entry is gone from the target and none was copied from the source,
        // even in copy mode. The folders that held them remain.
        EXPECT_EQ((TreeOf(Tgt)), (Tree{"empty/", "only-source/", "s/", "s/a"}));
        // The target is rebuilt empty for the next flag value. The source is rewritten in place by
        // Make.
        stdfs::remove_all(Tgt);
        stdfs::create_directory(Tgt);
    }
}

TEST_F(SyncFoldersTest, UsersFilesNamedLikeOurTemporariesAreBackedUpAndKeptInCopyMode) {
    const std::string mine = ".~varnholt.old.tmp";
    // These names resemble the temporaries but do not match their form exactly, so they are
    // treated as ordinary files.
    const std::string theirs = ".~varnholt.0123456789abcdef.tmp.bak";
    Source({mine, theirs, "s/", "s/" + mine});
    Target({".~varnholt.notes.tmp"});

    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncCopy));

    // In copy mode the target-only .~varnholt.notes.tmp stays, and all three source files arrive.
    EXPECT_EQ(TreeOf(Tgt), (Tree{".~varnholt.notes.tmp", mine, theirs, "s/", "s/" + mine}));
    EXPECT_EQ(ReadFile(Below(Tgt, "s/" + mine)), "new s/" + mine);
    // Three files: mine, theirs and s/mine.
    EXPECT_EQ(SyncProgress.FileCount, 3);

    // Compared as any file: the next run finds them up to date.
    ResetProgress("");
    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncCopy));
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
}

TEST_F(SyncFoldersTest, FileWrittenAllTheTimeIsKeptAsLastReadAndCopiedAgainByTheNextRun) {
    // Rewritten before every chunk of every try at the same size, a nanosecond later each time.
    const std::string file = Below(Src, "log");
    // A 3,000,000-byte file, so the copy is read in more than one chunk and the injected action
    // runs between reads.
    WriteFile(file, Pattern(3'000'000, 1));
    SetModifiedExactly(file, SameSeconds, 0);
    int writes = 0;
    // After every read the file is rewritten with a different pattern and a slightly later time.
    // The copy therefore never sees it hold still.
    platform::InjectAction(
        FaultPoint::Read,
        [&] {
            ++writes;
            WriteFile(file, Pattern(3'000'000, 1 + writes));
            SetModifiedExactly(file, SameSeconds, 100 * writes); // 100 ns: Windows keeps it
        },
        0, -1);

    // After its last try the run reports failure but keeps the last copy as the backup.
    EXPECT_FALSE(SyncFolderPair(Src, Tgt, SyncMirror));
    platform::ClearFaults();

    // The expected log says the file changed 4 times in a row, followed by a -1 line for the top
    // pair.
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              "cannot copy " + file +
                  ": it changed while it was copied, 4 times in a row; its backup is the last "
                  "copy, taken while it changed\r\n" +
                  Line(-1, Src, Tgt));
    EXPECT_EQ(TreeOf(Tgt), Tree{"log"});

    // Once it holds still, the next run sees that its backup is not up to date.
    SyncProgress.RunLog.Clear();
    ResetProgress("");
    EXPECT_TRUE(SyncFolderPair(Src, Tgt, SyncMirror));
    // The kept backup does not match the file as it stands now, so the next run copies it once and
    // the contents match.
    EXPECT_EQ(SyncProgress.CopiedFiles, 1);
    EXPECT_EQ(ReadFile(Below(Tgt, "log")), ReadFile(file));
}

// ---- The run as a whole ----

TEST_F(SyncFoldersTest, StoppedRunTouchesNothingAndSucceeds) {
    for (std::uint8_t flags : {SyncMirror, SyncCopy}) {
        SCOPED_TRACE(static_cast<int>(flags));
        Source({"a", "new/", "new/b", "both/", "both/c"});
        Target({"a", "gone", "both/", "both/c", "both/gone"});
        const Tree before = TreeOf(Tgt);
        // The stop flag is set before either call. Both return true, and neither changes the
        // target or logs anything.
        SyncProgress.SyncAbort = true;

        EXPECT_TRUE(SyncFolders(Src, Tgt, flags));
        // SyncFolderPair on a matched subfolder is stopped by the same flag.
        EXPECT_TRUE(SyncFolderPair(Below(Src, "both"), Below(Tgt, "both"), flags));

        EXPECT_EQ(TreeOf(Tgt), before);
        EXPECT_EQ(ReadFile(Below(Tgt, "a")), "older a");
        EXPECT_EQ(SyncProgress.RunLog.Get(), "");
        EXPECT_EQ(SyncProgress.CopiedFiles, 0);
    }
}

// ---- What a run never destroys ----

TEST_F(SyncFoldersTest, EmptySourceNeverWipesItsBackupUnlessAskedTo) {
    struct Case {
        const char* Name;
        std::uint8_t Flags;
        Names TargetNames;
        // Result is the expected return of SyncFolders; Logged says whether the keep-backup line
        // is expected.
        bool Result;
        bool Logged;
        Tree Expected;
    };
    const Names backup{"a", "s/", "s/b"};
    for (const Case& c : {
             // The source is empty and mirror keeps the backup: SyncFolders returns false and logs
             // one line. SyncFolderPair in MirrorEmptySource empties the target instead.
             Case{"mirror keeps the backup", SyncMirror, backup, false, true, {"a", "s/", "s/b"}},
             Case{"mirror asked to empty it",
                  SyncMirror | SyncAllowEmptySource,
                  backup,
                  true,
                  false,
                  {}},
             Case{"copy mode deletes nothing anyway",
                  SyncCopy,
                  backup,
                  true,
                  false,
                  {"a", "s/", "s/b"}},
             Case{"both empty", SyncMirror, {}, true, false, {}},
         }) {
        SCOPED_TRACE(c.Name);
        // The target is rebuilt from scratch for each case. The source folder stays empty
        // throughout.
        stdfs::remove_all(Tgt);
        stdfs::create_directory(Tgt);
        Target(c.TargetNames);
        SyncProgress.RunLog.Clear();

        EXPECT_EQ(SyncFolders(Below(Src, ""), Below(Tgt, ""), c.Flags), c.Result);

        // The kept-backup line names the target as passed, with its trailing separator.
        EXPECT_EQ(LogBesideDeletions(),
                  c.Logged
                      ? "source folder is empty, its backup is kept: " + Below(Tgt, "") + "\r\n"
                      : "");
        EXPECT_EQ(TreeOf(Tgt), c.Expected);
    }
}

#ifndef _WIN32
TEST_F(SyncFoldersTest, SourceAndTargetThatOverlapAreRefusedBeforeAnythingIsTouched) {
    Source({"a", "backup/", "sub/", "sub/b"});
    // A link to Src, so overlaps reached through it must still be found.
    MakeLink(Src, Temp / "link-to-src");
    const Tree before = TreeOf(Src);
    struct Case {
        const char* Name;
        std::string Source;
        std::string Target;
        std::string Logged;
    };
    for (const Case& c : {
             // The target lies inside the source. Nothing is copied, and the log names the target.
             Case{"target inside the source", Src, Below(Src, "backup"),
                  "the target folder lies inside the source folder, so the backup would copy "
                  "itself: " +
                      Below(Src, "backup")},
             Case{"target inside the source through a link", Src, Temp / "link-to-src/backup",
                  "the target folder lies inside the source folder, so the backup would copy "
                  "itself: " +
                      Below(Src, "backup")},
             Case{"source inside the target", Below(Src, "sub"), Src,
                  "the source folder lies inside the target folder, so mirroring would delete "
                  "it: " +
                      Below(Src, "sub")},
             Case{"the same folder by another way", Src, Temp / "link-to-src/sub/..",
                  "source and target are the same folder: " + Src},
         }) {
        SCOPED_TRACE(c.Name);
        SyncProgress.RunLog.Clear();

        // AddSeparator gives both paths a trailing separator. The log lines still name the folders
        // without one.
        EXPECT_FALSE(SyncFolders(AddSeparator(c.Source), AddSeparator(c.Target), SyncMirror));

        EXPECT_EQ(SyncProgress.RunLog.Get(), c.Logged + "\r\n");
        // Every refusal happens before anything changes: the source tree, which is also the
        // would-be target, is untouched.
        EXPECT_EQ(TreeOf(Src), before);
    }
}

TEST_F(SyncFoldersTest, LinkInTheSourceThatLeadsNowhereKeepsItsBackup) {
    // Music was a link to a disk that is unplugged now; the backup of it must stay.
    Source({"a", "z"});
    // Music and notes.txt dangle and have backups, which must stay. never-backed-up dangles and
    // has none.
    MakeLink(Temp / "unplugged/Music", Below(Src, "Music"));
    MakeLink(Temp / "unplugged/notes.txt", Below(Src, "notes.txt"));
    MakeLink(Temp / "nowhere", Below(Src, "never-backed-up"));
    Target({"Music/", "Music/song", "notes.txt", "gone"});

    EXPECT_FALSE(SyncFolders(Src, Tgt, SyncMirror));

    // One line per dangling link that has a backup. The dangling link with no backup adds no line.
    EXPECT_EQ(LogBesideDeletions(), "cannot follow link " + Below(Src, "Music") +
                                        ": No such file or directory, so its backup is kept\r\n"
                                        "cannot follow link " +
                                        Below(Src, "notes.txt") +
                                        ": No such file or directory, so its backup is kept\r\n");
    // gone is deleted and a and z are copied, yet the run still returns false.
    EXPECT_EQ((TreeOf(Tgt)), (Tree{"Music/", "Music/song", "a", "notes.txt", "z"}))
        << "the rest is mirrored; a dangling link without a backup is passed over";
}

TEST_F(SyncFoldersTest, LinkInTheSourceToTheTargetsShareIsPassedOverAndNeverCopiedIntoItself) {
    // The share holds the backup; the source holds a link to the share.
    WriteFile(Temp / "nas/other/x", "x");
    const std::string target = Temp / "nas/backup-home";
    stdfs::create_directories(target);
    Source({"a"});
    // Src/nas leads to the share that contains the target. Src/straight-in leads to the target
    // itself.
    MakeLink(Temp / "nas", Below(Src, "nas"));
    MakeLink(target, Below(Src, "straight-in"));

    const std::string never =
        ": it leads into the target folder, and a backup never copies itself\r\n";
    const std::string top = Below(Src, "");
    const std::string backup = Below(target, "");
    // Each refused entry is followed by its own chain of level lines, so the top pair can appear
    // twice in one log.
    const std::string straightIn =
        "cannot copy " + Below(Src, "straight-in") + never + Line(-1, top, backup);

    // The first run copies the share as a new folder, the second walks it as a matched one.
    EXPECT_FALSE(SyncFolders(top, backup, SyncMirror));
    EXPECT_EQ(SyncProgress.RunLog.Get(), "cannot copy " + Below(Src, "nas/backup-home") + never +
                                             Line(-1, top, backup) + straightIn);
    SyncProgress.RunLog.Clear();
    // In the second run nas is matched, so the refusal is reported on nas's pair line with -1,
    // then the top line with 0. straight-in follows as before.
    EXPECT_FALSE(SyncFolders(top, backup, SyncMirror));
    EXPECT_EQ(SyncProgress.RunLog.Get(), "cannot copy " + Below(Src, "nas/backup-home") + never +
                                             Line(-1, Below(Src, "nas"), Below(target, "nas")) +
                                             Line(0, top, backup) + straightIn);
    // The backup holds the share's other content but never a copy of backup-home inside itself.
    EXPECT_EQ((TreeOf(target)), (Tree{"a", "nas/", "nas/other/", "nas/other/x"}))
        << "nothing nests";
}
#endif

TEST_F(SyncFoldersTest, RunNeverChangesTheCurrentDirectory) {
    Source({"a", "s/", "s/t/", "s/t/b", "new/", "new/c"});
    Target({"s/", "s/gone/", "s/gone/d", "old/", "old/e"});
    // Captured before the run so the check covers every folder walked, created and deleted.
    const std::string before = CurrentDirectory();

    EXPECT_TRUE(SyncFolders(Src, Tgt, SyncMirror));

    EXPECT_EQ(CurrentDirectory(), before);
}

TEST_F(SyncFoldersTest, RunCreatesTheTargetsLastLevelOnlyAndNeedsBothFoldersOrSaysWhich) {
    struct Case {
        const char* Name;
        std::string Source;
        std::string Target;
        bool Result;
        bool TargetMade;
        std::string Logged;
    };
    Source({"a"});
    for (const Case& c : {
             // The target's last level is created and the run copies a.
             Case{"missing target", Below(Src, ""), Temp / "made/", true, true, ""},
             Case{"missing target's parent", Src, Temp / "no/parent", false, false,
                  "target folder not reachable: " + Temp / "no/parent\r\n"},
             Case{"missing source", Temp / "missing/", Temp / "made-anyway/", false, true,
                  "source folder not reachable: " + Temp / "missing/\r\n"},
         }) {
        SCOPED_TRACE(c.Name);
        SyncProgress.RunLog.Clear();

        EXPECT_EQ(SyncFolders(c.Source, c.Target, SyncMirror), c.Result);

        EXPECT_EQ(stdfs::is_directory(c.Target), c.TargetMade);
        EXPECT_EQ(SyncProgress.RunLog.Get(), c.Logged) << "a run that cannot begin says why";
        // Only a run that succeeded is expected to have copied the source's a.
        if (c.Result) {
            EXPECT_EQ((TreeOf(c.Target)), (Tree{"a"}));
        }
    }
}

} // namespace
} // namespace varnholt
