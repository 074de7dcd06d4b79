// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/file_list.h"

#include "sync/compare.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace varnholt {
namespace {

using namespace varnholt::test;

// Adds one helper to the engine fixture. Each test builds its own tree under Temp, lists it with
// TZanFileList and checks the result.
class FileListTest : public EngineTest {
protected:
    // The names of a listing in its order, folders marked with a final '/'.
    static std::vector<std::string> NamesOf(const TZanFileList& list) {
        std::vector<std::string> names;
        // Walking by index up to Count() keeps the listing's order. The '/' suffix lets one vector
        // comparison check both kind and position.
        for (std::size_t i = 0; i < list.Count(); ++i)
            names.push_back(list[i].Name + (list[i].IsFolder() ? "/" : ""));
        return names;
    }
};

// "zeta" has the name that sorts last, so its leading place can only come from folders going
// before files.
TEST_F(FileListTest, FoldersComeFirstThenNamesInOrderIgnoringCase) {
    WriteFile(Temp / "b.txt", "b");
    WriteFile(Temp / "A.txt", "a");
    stdfs::create_directory(Temp / "zeta");

    TZanFileList list(Temp.Path());

    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"zeta/", "A.txt", "b.txt"}));
}

#ifndef _WIN32
TEST_F(FileListTest, NamesDifferingOnlyInCaseAreSeparateEntriesInAStableOrder) {
    for (const char* name : {"b.txt", "a.txt", "B.txt", "c", "A.txt"})
        WriteFile(Temp / "files" + "/" + name, name);
    stdfs::create_directories(Temp / "files/X");
    stdfs::create_directories(Temp / "files/x");

    TZanFileList list(Temp / "files/");

    // In plain byte order 'B' (0x42) sorts before 'a' (0x61), which would give A.txt, B.txt,
    // a.txt, b.txt. The folded order pairs A.txt with a.txt instead, and the capital comes first
    // within each pair.
    EXPECT_EQ(NamesOf(list),
              (std::vector<std::string>{"X/", "x/", "A.txt", "a.txt", "B.txt", "b.txt", "c"}));
}
#endif

#ifndef _WIN32
// The POSIX locale's collation; the Windows name order is the platform tests' part.
TEST_F(FileListTest, CaseOfLettersBeyondAsciiIsIgnoredUnderTheUsersLocale) {
    // The locale is process-wide, so it is saved and put back right after the listing. If
    // setlocale returns null, the locale stays as it was and the skip needs no restore.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no UTF-8 locale here";
    // "\xc3\x84" is A with diaeresis, "\xc3\xa4" its small letter, "\xc3\x96" O with
    // diaeresis: unfolded, the capital O would fall between the two forms of A.
    for (const char* name : {"\xc3\xa4rger", "Zebra", "\xc3\x84rger", "apfel", "\xc3\x96l"})
        WriteFile(Temp / "files" + "/" + name, name);

    TZanFileList list(Temp / "files");
    std::setlocale(LC_ALL, saved.c_str());

    // Only the non-ASCII names differ from byte order here: the two forms of A sit together,
    // capital first, and all three come after the ASCII names.
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"apfel", "Zebra", "\xc3\x84rger",
                                                       "\xc3\xa4rger", "\xc3\x96l"}));
}

TEST_F(FileListTest, ALanguageLocaleSortsLettersWithTheirAccentsAndKeepsExactMatching) {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr)
        GTEST_SKIP() << "the locale en_US.UTF-8 is not generated here (make test generates it)";
    // "\xc3\x84" is A with diaeresis, "\xc3\xa9" e with acute.
    const std::vector<std::string> names = {
        "b.txt", "A.txt",        "a.txt",       "\xc3\x84pfel.txt", "apfel.txt",
        "E.txt", "\xc3\xa9.txt", "Zebra 2.txt", "zebra10.txt"};
    for (const std::string& name : names)
        WriteFile(Temp / "files/" + name, name);
    stdfs::create_directory(Temp / "files/zeta");

    TZanFileList list(Temp / "files");
    std::vector<std::string> order = NamesOf(list);
    std::setlocale(LC_ALL, saved.c_str());

    // One more entry than names, for the folder "zeta".
    ASSERT_EQ(order.size(), names.size() + 1);
    EXPECT_EQ(order.front(), "zeta/");
    // Each neighbour must compare strictly lower. So the listing agrees with CompareFileObj, and
    // no two entries compare equal, not even a.txt and A.txt.
    for (std::size_t i = 1; i < list.Count(); ++i)
        EXPECT_LT(CompareFileObj(list[i - 1], list[i]), 0) << order[i - 1] << " / " << order[i];
    // A name missing from the listing yields order.size(), which makes the position checks below
    // fail.
    auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // The language's order, not the code points': A with diaeresis stands with the a's.
    EXPECT_LT(at("\xc3\x84pfel.txt"), at("b.txt"));
    EXPECT_LT(at("\xc3\xa9.txt"), at("Zebra 2.txt"));
    // Names that differ in case only stay two entries, side by side.
    EXPECT_EQ(at("a.txt"), at("A.txt") + 1);
}

// The packed local date-time, worked out by hand.
std::int32_t Packed(int year, int month, int day, int hour, int minute, int second) {
    // Year-1980 takes bits 25 and up, month bit 21, day bit 16, hour bit 11, minute bit 5, and
    // seconds halved the low bits. The year is shifted as unsigned because, from 2044 on, 64 << 25
    // would overflow a signed int. Example: second 31 packs as 15, the same as second 30.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(year - 1980) << 25) |
                                     (month << 21) | (day << 16) | (hour << 11) | (minute << 5) |
                                     (second / 2));
}

// The entry's st_mode; the Windows attributes and DOS times are the platform tests' part.
TEST_F(FileListTest, EntriesCarryKindPackedLocalTimeSizeAndMode) {
    WriteFile(Temp / "files/f", std::string(1234, 'f'));
    ChangeMode(Temp / "files/f", 0640);
    // The fraction of 999'999'999 ns must be dropped, not rounded: 31.999 s still packs as second
    // 15.
    SetModifiedExactly(Temp / "files/f", LocalTime(2021, 6, 15, 13, 45, 31), 999'999'999);
    WriteFile(Temp / "files/old", "");
    // Time 0 is 1970, ten years before the packed format can express.
    SetModified(Temp / "files/old", 0);
    stdfs::create_directory(Temp / "files/d");

    TZanFileList list(Temp / "files");

    ASSERT_EQ(NamesOf(list), (std::vector<std::string>{"d/", "f", "old"}));
    const TZanFileObj& d = list[0];
    const TZanFileObj& f = list[1];
    const TZanFileObj& old = list[2];
    EXPECT_EQ(d.ItemType, u'D');
    // Attr carries the entry's st_mode, so the POSIX type macros apply to it.
    EXPECT_TRUE(S_ISDIR(d.Attr));
    EXPECT_EQ(f.ItemType, u'F');
    EXPECT_EQ(f.Size, 1234);
    // The type bits and the permission bits both come through unchanged.
    EXPECT_EQ(f.Attr, static_cast<std::int32_t>(S_IFREG | 0640));
    EXPECT_EQ(f.Time, Packed(2021, 6, 15, 13, 45, 31)) << "seconds in two-second steps";
    EXPECT_EQ(f.ExcludeAttr, 0);
    EXPECT_EQ(old.Time, Packed(1980, 1, 1, 0, 0, 0)) << "times before 1980 are clamped";
}

TEST_F(FileListTest, EachEntryHasThePackedTimeOfItsOwnSecond) {
    // Eight seconds apart, and two files for each second: neighbours share a second, and
    // times that are not the same still come out apart.
    const std::int64_t start = LocalTime(2021, 6, 15, 13, 40, 0);
    for (int i = 0; i < 40; ++i)
        WriteFile(Temp / "files/" + std::to_string(100 + i), "");
    for (int i = 0; i < 40; ++i)
        SetModified(Temp / "files/" + std::to_string(100 + i), start + 8 * (i / 2));

    TZanFileList list(Temp / "files");

    ASSERT_EQ(list.Count(), 40u);
    for (int i = 0; i < 40; ++i) {
        // The same pairing as when writing: 152 seconds gives minute 40 + 2 and second 32.
        const int seconds = 8 * (i / 2);
        EXPECT_EQ(list[static_cast<std::size_t>(i)].Time,
                  Packed(2021, 6, 15, 13, 40 + seconds / 60, seconds % 60))
            << list[static_cast<std::size_t>(i)].Name;
    }
}
#endif

// Long names, so that the folder takes the system several reads to hand over.
TEST_F(FileListTest, ALargeFolderIsListedWholeAndInOrder) {
    // Every number from 10000 to 11499 has five digits, so name order equals number order, and
    // index i must hold 10000 + i.
    const std::string stem(100, 'n');
    constexpr int Count = 1500;
    for (int i = 0; i < Count; ++i)
        WriteFile(Temp / "files/" + stem + std::to_string(10000 + i), "");

    TZanFileList list(Temp / "files");

    ASSERT_EQ(list.Count(), static_cast<std::size_t>(Count));
    for (int i = 0; i < Count; ++i)
        EXPECT_EQ(list[static_cast<std::size_t>(i)].Name, stem + std::to_string(10000 + i));
}

// Count and error flag together let an empty folder and an unreadable one give different texts.
std::string ListingOutcome(const std::string& folder) {
    TZanFileList list(folder);
    return std::to_string(list.Count()) + " entries, " + (list.Error() ? "unreadable" : "readable");
}

TEST_F(FileListTest, MissingFolderOrAFileIsNotAnEmptyFolder) {
    stdfs::create_directory(Temp / "empty");
    WriteFile(Temp / "a-file", "not a folder");
    EXPECT_EQ(ListingOutcome(Temp / "empty"), "0 entries, readable");
    // A missing path must set the error flag, not list as empty.
    EXPECT_EQ(ListingOutcome(Temp / "missing"), "0 entries, unreadable");
    EXPECT_EQ(ListingOutcome(Temp / "a-file"), "0 entries, unreadable");
}

#ifndef _WIN32
TEST_F(FileListTest, FolderThatCannotBeReadIsNotAnEmptyFolder) {
    struct Case {
        const char* Name;
        std::string Path;
        unsigned Mode;
    };
    WriteFile(Temp / "closed/a", "a");
    WriteFile(Temp / "unenterable/a", "a");
    for (const Case& c : {
             // Mode 0400 lets the names be read but not the entries beneath them. The test expects
             // even this to count as unreadable, not as a partial or empty listing. The modes are
             // applied inside the unprivileged run, since only such a user is held back by them.
             Case{"no rights", Temp / "closed", 0000},
             Case{"list but not enter", Temp / "unenterable", 0400},
         }) {
        SCOPED_TRACE(c.Name);
        std::string outcome = RunUnprivileged(Temp.Path(), [&] {
            ChangeMode(c.Path, c.Mode);
            return ListingOutcome(c.Path);
        });
        EXPECT_EQ(outcome, "0 entries, unreadable");
    }
}

TEST_F(FileListTest, EntriesWithoutDataArePassedOverAndLinksAreFollowed) {
    WriteFile(Temp / "elsewhere/inner", "i");
    WriteFile(Temp / "files/.hidden", "h");
    WriteFile(Temp / "files/plain", "p");
    MakeLink(Temp / "files/plain", Temp / "files/file-link");
    MakeLink(Temp / "elsewhere", Temp / "files/folder-link");
    MakeFifo(Temp / "files/fifo");
    MakeSocket(Temp / "files/socket");
    // A link to a device: once followed it is neither file nor folder, so it is passed over like
    // the fifo and the socket.
    MakeLink("/dev/null", Temp / "files/device");
    MakeLink(Temp / "nowhere", Temp / "files/dangling");

    TZanFileList list(Temp / "files");

    EXPECT_FALSE(list.Error());
    EXPECT_EQ(NamesOf(list),
              (std::vector<std::string>{"folder-link/", ".hidden", "file-link", "plain"}));
    // Index 2 is file-link, which follows "plain", whose content is one byte.
    EXPECT_EQ(list[2].Size, 1) << "the size of the file the link leads to";
}
#endif

TEST_F(FileListTest, LeftoverTemporaryFilesAreKeptApartFromTheEntries) {
    WriteFile(Temp / "files/a", "a");
    WriteFile(Temp / "files/.~varnholt.0123456789abcdef.tmp", "half a copy");
    stdfs::create_directory(Temp / "files/.~varnholt.fedcba9876543210.tmp");

    TZanFileList list(Temp / "files");

    // A folder bearing a temporary name stays an ordinary entry; only files of that form go to the
    // leftovers.
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{".~varnholt.fedcba9876543210.tmp/", "a"}))
        << "only files of that name are a copy's leftovers";
    EXPECT_EQ(list.LeftoverTempFiles(),
              (std::vector<std::string>{".~varnholt.0123456789abcdef.tmp"}));
}

TEST_F(FileListTest, SizesAbove4GiBAreListedAndComparedInFull) {
    // 2^32 + 1 has the low 32 bits of 1, the same as b's one-byte size. With equal times and
    // modes, only the full 64-bit size can tell the two files apart.
    constexpr std::int64_t Large = (std::int64_t{1} << 32) + 1;
    WriteFile(Temp / "a/f", "");
    WriteFile(Temp / "b/f", "x");
    stdfs::resize_file(Temp / "a/f", static_cast<std::uintmax_t>(Large)); // sparse: no space used
    SetModified(Temp / "a/f", 1'000'000'000);
    SetModified(Temp / "b/f", 1'000'000'000);
#ifndef _WIN32
    ChangeMode(Temp / "a/f", 0644);
    ChangeMode(Temp / "b/f", 0644);
#endif

    TZanFileList a(Temp / "a");
    TZanFileList b(Temp / "b");

    ASSERT_EQ(a.Count(), 1u);
    ASSERT_EQ(b.Count(), 1u);
    EXPECT_EQ(a[0].Size, Large);
    EXPECT_TRUE(FileObjDiffers(a[0], b[0])) << "sizes that agree in their low 32 bits differ";
}

} // namespace
} // namespace varnholt
