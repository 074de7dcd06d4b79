// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/folder_tree.h"

#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

using namespace varnholt::test;
using platform::FaultPoint;

using Tree = std::set<std::string>;

// Each test builds its trees under the fixture's Temp folder and reads the SyncProgress counters
// and run log after one call to CopyFolderTree or DeleteFolderTree.
class FolderTreeTest : public EngineTest {};

// ---- CopyFolderTree ----

TEST_F(FolderTreeTest, CopiesEverythingBelowTheSourceAndCountsWhatItVisits) {
    WriteFile(Temp / "src/a", "a");
    WriteFile(Temp / "src/b", "bb");
    WriteFile(Temp / "src/s/c", "ccc");
    WriteFile(Temp / "src/.hidden", "h");
    WriteFile(Temp / "src/.hidden-folder/d", "dddd");
    stdfs::create_directory(Temp / "src/s/empty");
    // The time has a nanosecond part of 5, so the equality check below fails if the copy rounds
    // the modification time to whole seconds.
    SetModifiedExactly(Temp / "src/s/c", 1'000'000'000, 5);

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ(TreeOf(Temp / "tgt"), TreeOf(Temp / "src"));
    EXPECT_EQ(ReadFile(Temp / "tgt/s/c"), "ccc");
    EXPECT_EQ(ModifiedNs(Temp / "tgt/s/c"), ModifiedNs(Temp / "src/s/c"));
    // The source folder itself is not counted, only the folders below it, including an empty one
    // and a hidden one.
    EXPECT_EQ(SyncProgress.FolderCount, 3) << "s, s/empty and .hidden-folder";
    EXPECT_EQ(SyncProgress.FileCount, 5);
    EXPECT_EQ(SyncProgress.CopiedFiles, 5);
    // 11 is 1+2+3+1+4, the sizes of a, b, s/c, .hidden and .hidden-folder/d, so hidden entries are
    // copied and counted like any other.
    EXPECT_EQ(SyncProgress.CopiedBytes, 11);
    EXPECT_EQ(SyncProgress.RunLog.Get(), "") << "the walk logs, not the tree copy";
}

TEST_F(FolderTreeTest, EmptySourceGivesAnEmptyTargetWithoutCounting) {
    stdfs::create_directory(Temp / "src");

    // The target is named with a final separator, and the copy still creates it as a plain folder.
    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt/"));

    EXPECT_TRUE(stdfs::is_directory(Temp / "tgt"));
    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
    EXPECT_EQ(SyncProgress.FolderCount, 0);
    EXPECT_EQ(SyncProgress.FileCount, 0);
}

TEST_F(FolderTreeTest, ExistingTargetFolderIsUsedAndSameNamedFilesAreReplaced) {
    WriteFile(Temp / "src/a", "new a");
    WriteFile(Temp / "tgt/a", "old a");
    // A target entry the source lacks must survive: the tree copy adds and replaces but never
    // deletes.
    WriteFile(Temp / "tgt/other", "kept");

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ(ReadFile(Temp / "tgt/a"), "new a");
    EXPECT_EQ(ReadFile(Temp / "tgt/other"), "kept");
    EXPECT_EQ((TreeOf(Temp / "tgt")), (Tree{"a", "other"}));
}

TEST_F(FolderTreeTest, FileInThePlaceOfTheTargetFolderFailsTheCopy) {
    WriteFile(Temp / "src/a", "a");
    // A file stands where the target folder should go; the copy fails before counting any file and
    // leaves that file's bytes alone.
    WriteFile(Temp / "tgt", "in the way");

    EXPECT_FALSE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ(ReadFile(Temp / "tgt"), "in the way");
    EXPECT_EQ(SyncProgress.FileCount, 0);
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
}

// Joins the text Outcome makes of the result with the number of copied files, so one string holds
// the result, the logged reason and the count.
std::string TreeCopyOutcome(const std::string& source, const std::string& target) {
    bool result = CopyFolderTree(source, target);
    return Outcome(result) + std::to_string(SyncProgress.CopiedFiles);
}

TEST_F(FolderTreeTest, MissingSourceFailsAndCreatesNothing) {
    std::string outcome = TreeCopyOutcome(Temp / "src", Temp / "tgt");

    EXPECT_TRUE(outcome.starts_with("false|" + ReasonPrefix("read folder", Temp / "src")))
        << outcome;
    // The reason line ends in CRLF and is followed straight by the count 0: nothing was copied.
    EXPECT_TRUE(outcome.ends_with("\r\n0")) << outcome;
    EXPECT_FALSE(stdfs::exists(Temp / "tgt/a"));
}

#ifndef _WIN32
TEST_F(FolderTreeTest, SourceThatCannotBeEnteredFailsAndCreatesNothing) {
    struct Case {
        const char* Name;
        unsigned Mode;
    };
    // With 0000 nothing may be read; with 0400 the listing may be read but, lacking the execute
    // bit, no entry can be opened. Both must fail the same way.
    for (const Case& c : {Case{"no rights", 0000}, Case{"list but not enter", 0400}}) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        std::string source = temp / "src";
        WriteFile(source + "/a", "a");

        // The mode is changed and the copy run inside the unprivileged call, so the permission
        // bits are enforced as they would not be for root.
        std::string outcome = RunUnprivileged(temp.Path(), [&] {
            ChangeMode(source, c.Mode);
            return TreeCopyOutcome(source, temp / "tgt");
        });

        // The whole expected string holds one reason line, so the failure is logged exactly once.
        EXPECT_EQ(outcome,
                  "false|" + ReasonLine("read folder", source, std::errc::permission_denied) + "0");
        EXPECT_FALSE(stdfs::exists(temp / "tgt/a"));
    }
}
#endif

TEST_F(FolderTreeTest, FailingFileCopyIsToldAndTheTreeCopyGoesOn) {
    // Four files, so the injected fault hits the second created target and leaves entries on both
    // sides of it.
    for (const char* name : {"a", "b", "c", "d"})
        WriteFile(Temp / "src" + "/" + name, name);
    // The first file's target is created, the second's is refused, the rest are created.
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device, 1, 1);

    EXPECT_FALSE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    const Tree copied = TreeOf(Temp / "tgt");
    EXPECT_EQ(copied.size(), 3u) << "the entries after the failing one are copied";
    EXPECT_EQ(SyncProgress.FileCount, 4) << "the failing file is counted too";
    EXPECT_EQ(SyncProgress.CopiedFiles, 3);
    // Which file fails depends on the walk's order, so its name is found from what is absent
    // rather than assumed.
    std::string missing;
    for (const char* name : {"a", "b", "c", "d"})
        if (!copied.contains(name))
            missing = name;
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              "no space left on the target: " + Temp / "tgt/" + missing + "\r\n");
}

TEST_F(FolderTreeTest, FailureInASubfolderEndsTheWholeCopy) {
    WriteFile(Temp / "src/s/t/deep", "deep");
    // With only one file, this shows a failure two folders down makes the top call return false,
    // while the folders made on the way stay in place.
    platform::InjectFault(FaultPoint::Create, std::errc::no_space_on_device);

    EXPECT_FALSE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ((TreeOf(Temp / "tgt")), (Tree{"s/", "s/t/"}));
    EXPECT_EQ(SyncProgress.FolderCount, 2);
    EXPECT_EQ(SyncProgress.FileCount, 1);
}

TEST_F(FolderTreeTest, StoppedCopyReturnsTrueAndCopiesNothingMore) {
    WriteFile(Temp / "src/a", "a");
    WriteFile(Temp / "src/s/b", "b");
    // The stop is asked for before the call starts: a stopped copy is not a failure, so the result
    // is true, yet no file is copied.
    SyncProgress.SyncAbort = true;

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_TRUE(TreeOf(Temp / "tgt").empty());
    EXPECT_EQ(SyncProgress.CopiedFiles, 0);
}

#ifndef _WIN32
// Links, entries without data and POSIX permissions; the Windows rules of removal are the
// platform tests' part.

TEST_F(FolderTreeTest, LinksToFoldersAreCopiedAsTheFoldersTheyLeadTo) {
    WriteFile(Temp / "elsewhere/inner/x", "x");
    WriteFile(Temp / "elsewhere/y", "y");
    WriteFile(Temp / "src/a", "a");
    MakeLink(Temp / "elsewhere", Temp / "src/linked");
    // A relative link target, resolved from the link's own folder src, so it leads to src/a.
    MakeLink("a", Temp / "src/file-link");

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ((TreeOf(Temp / "tgt")),
              (Tree{"a", "file-link", "linked/", "linked/inner/", "linked/inner/x", "linked/y"}));
    // Links are followed: the target gets real folders and files holding the linked data.
    EXPECT_FALSE(stdfs::is_symlink(Temp / "tgt/linked")) << "a real folder, not a link";
    EXPECT_FALSE(stdfs::is_symlink(Temp / "tgt/file-link"));
    EXPECT_EQ(ReadFile(Temp / "tgt/file-link"), "a");
}

TEST_F(FolderTreeTest, LinkBackUpTheTreeIsPassedOver) {
    WriteFile(Temp / "src/a", "a");
    WriteFile(Temp / "src/s/c", "c");
    // These three links each lead back to src or above it; following any of them would walk the
    // tree again, so none shows up in the target.
    MakeLink("..", Temp / "src/s/up");
    MakeLink(".", Temp / "src/s/self");
    MakeLink(Temp / "src", Temp / "src/root");

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ((TreeOf(Temp / "tgt")), (Tree{"a", "s/", "s/c"}));
}

TEST_F(FolderTreeTest, EntriesWithoutDataAndLeftoverTemporaryFilesAreNotCopied) {
    WriteFile(Temp / "src/a", "a");
    MakeFifo(Temp / "src/fifo");
    MakeSocket(Temp / "src/socket");
    // /dev/null is a device, reached through a link; the next link leads nowhere. Neither has data
    // to copy.
    MakeLink("/dev/null", Temp / "src/device");
    MakeLink(Temp / "nowhere", Temp / "src/dangling");
    // A name of the copy's temporary-file form is taken for a leftover and left out.
    WriteFile(Temp / "src/.~varnholt.0123456789abcdef.tmp", "half a copy");

    EXPECT_TRUE(CopyFolderTree(Temp / "src", Temp / "tgt"));

    EXPECT_EQ((TreeOf(Temp / "tgt")), (Tree{"a"}));
    // Skipped entries are not counted as files, so only a is counted.
    EXPECT_EQ(SyncProgress.FileCount, 1);
}

// Two source names that differ in letter case alone, copied onto a target that takes them for
// one name: in the walk's order the first is copied whole, the second fails with the line that
// names both, files and folders alike, and the tree's copy fails. (The temporary folder tells
// the names apart, so a twin copied by mistake would show as a second entry.)
TEST_F(FolderTreeTest, OfCaseTwinsOnATargetThatFoldsCaseTheFirstIsCopiedAndTheSecondFails) {
    WriteFile(Temp / "src/new/faq.html", "faq");
    WriteFile(Temp / "src/new/FAQ.html", "FAQ");
    WriteFile(Temp / "src/new/other", "other");
    WriteFile(Temp / "src/new/sub/x", "sub");
    WriteFile(Temp / "src/new/SUB/y", "SUB");
    // The capabilities mark the target as one that ignores letter case; they reach the copy
    // through a FolderLevel passed as its third argument.
    platform::TargetCapabilities folding;
    folding.IgnoresCase = true;
    FolderLevel onFoldingTarget;
    onFoldingTarget.Target = &folding;

    EXPECT_FALSE(CopyFolderTree(Temp / "src", Temp / "tgt", &onFoldingTarget));

    const std::string twins = " has the same name but for letter case, and the target keeps only "
                              "one of them\r\n";
    // The kept names FAQ.html and SUB are copied before their twins; each line names the refused
    // twin first, then the one already copied. The folder's line comes before the file's, in the
    // walk's order.
    EXPECT_EQ(SyncProgress.RunLog.Get(), "cannot copy " + Temp / "src/new/sub" + ": " +
                                             Temp / "src/new/SUB" + twins + "cannot copy " +
                                             Temp / "src/new/faq.html" + ": " +
                                             Temp / "src/new/FAQ.html" + twins);
    EXPECT_EQ((TreeOf(Temp / "tgt")),
              (Tree{"new/", "new/FAQ.html", "new/SUB/", "new/SUB/y", "new/other"}));
    // The content proves the kept file was not overwritten by its twin.
    EXPECT_EQ(ReadFile(Temp / "tgt/new/FAQ.html"), "FAQ");
}

#endif

// ---- DeleteFolderTree ----

#ifndef _WIN32
TEST_F(FolderTreeTest, RemovesTheWholeTreeReadOnlyAndHiddenEntriesIncluded) {
    WriteFile(Temp / "gone/a", "a");
    WriteFile(Temp / "gone/.hidden", "h");
    WriteFile(Temp / "gone/s/read-only", "r");
    WriteFile(Temp / "gone/.hidden-folder/t/b", "b");
    stdfs::create_directory(Temp / "gone/empty");
    ChangeMode(Temp / "gone/s/read-only", 0444);
    ChangeMode(Temp / "gone/a", 0444);

    // An ordinary user removes read-only files, and read-only folders of the backup with
    // everything in them.
    std::string outcome = RunUnprivileged(Temp.Path(), [&] {
        // Read-only folders, one not even listable, and a top folder without write permission: the
        // delete has to grant itself the rights it needs.
        ChangeMode(Temp / "gone/s", 0555);
        ChangeMode(Temp / "gone/.hidden-folder/t", 0000);
        ChangeMode(Temp / "gone", 0500);
        bool result = DeleteFolderTree(Temp / "gone");
        return Outcome(result) + std::to_string(stdfs::exists(Temp / "gone"));
    });

    // true, and "0" because exists() reports the folder gone.
    EXPECT_EQ(outcome, "true|0");
}
#endif

TEST_F(FolderTreeTest, MissingFolderIsTrueAndChangesNothing) {
    WriteFile(Temp / "a", "a");

    // A folder that is not there counts as already deleted, so the result is true.
    EXPECT_TRUE(DeleteFolderTree(Temp / "missing"));

    EXPECT_EQ((TreeOf(Temp.Path())), (Tree{"a"}));
}

#ifndef _WIN32
TEST_F(FolderTreeTest, EntriesThatCannotBeDeletedStayWithEveryFolderAboveThemAndAreTold) {
    if (!KeepsEntriesFromUnprivileged())
        GTEST_SKIP() << "a folder out of an ordinary user's reach takes running as root";
    WriteFile(Temp / "t/x", "x");
    WriteFile(Temp / "t/gone/g", "g");
    WriteFile(Temp / "t/kept/inner/f", "f");
    WriteFile(Temp / "t/kept/inner/sub/h", "h");

    // Another user's folder: its entries cannot be removed, and it cannot be opened up.
    std::string outcome =
        RunUnprivileged(Temp.Path(), [&] { return Outcome(DeleteFolderTree(Temp / "t")); },
                        {Temp / "t/kept/inner"});

    // Only the entries that could not be removed are told; kept and kept/inner stay because
    // something inside them stays, and get no line of their own.
    EXPECT_EQ(
        outcome,
        "false|" +
            ReasonLine("delete folder", Temp / "t/kept/inner/sub", std::errc::permission_denied) +
            ReasonLine("delete", Temp / "t/kept/inner/f", std::errc::permission_denied))
        << "a folder that only stays for what stays inside is not told again";
    // x and gone with its file are removed; the kept branch stays whole.
    EXPECT_EQ((TreeOf(Temp / "t")),
              (Tree{"kept/", "kept/inner/", "kept/inner/f", "kept/inner/sub/"}));
}

TEST_F(FolderTreeTest, RemovalNeverGoesThroughALink) {
    WriteFile(Temp / "elsewhere/inner/x", "x");
    WriteFile(Temp / "elsewhere/y", "y");
    const Tree elsewhere = TreeOf(Temp / "elsewhere");
    struct Case {
        const char* Name;
        std::string Link;   // where the link stands
        std::string Remove; // what is removed
    };
    for (const Case& c : {
             Case{"the folder is a link", Temp / "link", Temp / "link"},
             Case{"the folder is a link named with a final separator", Temp / "link",
                  Temp / "link/"},
             Case{"a link inside the tree", Temp / "t/s/link", Temp / "t"},
         }) {
        SCOPED_TRACE(c.Name);
        // Creates the folder that will hold the link; for the third case this is t/s, which puts
        // the link inside the tree.
        stdfs::create_directories(stdfs::path(c.Link).parent_path());
        MakeLink(Temp / "elsewhere", c.Link);
        // A link to a file beside the folder link checks that a file link is not followed either;
        // in the third case it lies inside the removed tree.
        MakeLink(Temp / "elsewhere/y", c.Link + "-to-file");

        EXPECT_TRUE(DeleteFolderTree(c.Remove));

        // symlink_status looks at the link itself, so this checks that the link is gone rather
        // than what it points to.
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(c.Link)));
        EXPECT_EQ(TreeOf(Temp / "elsewhere"), elsewhere);
        EXPECT_EQ(ReadFile(Temp / "elsewhere/y"), "y");
        // Clears whatever the case left so the next case starts from the same state.
        stdfs::remove(c.Link + "-to-file");
        stdfs::remove_all(Temp / "t");
    }
}
#endif

} // namespace
} // namespace varnholt
