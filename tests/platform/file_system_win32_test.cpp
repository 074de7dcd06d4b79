// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that Windows itself applies to files, seen through the platform layer and the
// engine: read-only files refuse deletion, hidden and system files refuse to be written anew,
// names that differ only in letter case are one name, listings carry DOS times and attribute
// bits, long paths work, and the job file is replaced whole.

#ifdef _WIN32

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "platform/name_order.h"
#include "platform/path_text.h"
#include "platform/replacing_file.h"
#include "platform/win32_text.h"
#include "support/under_wine.h"
#include "sync/compare.h"
#include "sync/file_copy.h"
#include "sync/file_list.h"
#include "sync/folder_tree.h"
#include "sync/sync_folders.h"
#include "sync/sync_progress.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>
#include <winioctl.h>

#include <cstring>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// windows.h names its own DeleteFile and ReplaceFile as macros; the platform's are meant here.
#undef DeleteFile
#undef ReplaceFile

namespace varnholt::test {
namespace {

using platform::AddSeparator;
using platform::JoinPath;
using platform::StripSeparator;
using platform::Utf16Length;
using platform::Widen;

// Reads the attribute bits straight from the system, past the platform layer, so tests see what
// Windows itself stores.
DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(Widen(path).c_str());
}

// Throws instead of returning, so a failed setup step stops the test instead of letting it check a
// file with the wrong attributes.
void SetAttributesOrThrow(const std::string& path, DWORD attributes) {
    if (!::SetFileAttributesW(Widen(path).c_str(), attributes))
        throw std::runtime_error("cannot set the attributes of " + path);
}

// Sets the last-write time to a local wall-clock time with milliseconds.
void SetLocalWriteTime(const std::string& path, SYSTEMTIME local) {
    // The wall-clock time becomes a FILETIME and then converts from local time to UTC, which
    // SetFileTime takes. FILE_FLAG_BACKUP_SEMANTICS lets the same open work on a folder.
    FILETIME localTime{};
    FILETIME utc{};
    HANDLE file = ::CreateFileW(Widen(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The chain stops at the first failing step. The handle is closed in every case before any
    // throw.
    bool set = file != INVALID_HANDLE_VALUE && ::SystemTimeToFileTime(&local, &localTime) &&
               ::LocalFileTimeToFileTime(&localTime, &utc) &&
               ::SetFileTime(file, nullptr, nullptr, &utc);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!set)
        throw std::runtime_error("cannot set the time of " + path);
}

// DOS layout: years since 1980 from bit 25 up, month from bit 21, day from bit 16, hour from bit
// 11, minute from bit 5, and halved seconds in the low five bits. For 2024 the year field is 44;
// 57 seconds packs as 28, which reads back as 56.
std::int32_t Packed(int year, int month, int day, int hour, int minute, int second) {
    return static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(year - 1980) << 25) |
        (static_cast<std::uint32_t>(month) << 21) | (static_cast<std::uint32_t>(day) << 16) |
        (static_cast<std::uint32_t>(hour) << 11) | (static_cast<std::uint32_t>(minute) << 5) |
        static_cast<std::uint32_t>(second / 2));
}

// The names in a folder as the file system spells them.
std::set<std::string> NamesIn(const std::string& folder) {
    std::set<std::string> names;
    platform::FolderReader reader;
    // Open returns an error code, so a true result means the folder could not be opened.
    if (reader.Open(folder))
        throw std::runtime_error("cannot list " + folder);
    platform::EntryInfo entry;
    while (reader.Next(entry))
        names.insert(entry.IsFolder ? entry.Name + "\\" : entry.Name);
    return names;
}

// The engine's fixture, with files made with attributes; a path's relative part may use "/".
class WindowsRulesTest : public EngineTest {
protected:
    // Joins the fixture's temporary folder with the relative part.
    std::string At(std::string_view relative) const { return Temp / relative; }

    // Attributes are set only after writing, since a read-only file could not be written. Zero
    // leaves what the write produced.
    std::string Put(std::string_view relative, std::string_view content,
                    DWORD attributes = 0) const {
        std::string path = At(relative);
        WriteFile(path, content);
        if (attributes != 0)
            SetAttributesOrThrow(path, attributes);
        return path;
    }
};

// ---- Deletion of read-only files ----

TEST_F(WindowsRulesTest, ReadOnlyFileIsNotDeletedUntilItsAttributeIsCleared) {
    std::string file = Put("file.txt", "kept", FILE_ATTRIBUTE_READONLY);
    // While the read-only bit is set, deletion is refused with permission_denied and the file
    // stays.
    EXPECT_EQ(platform::DeleteFile(file), std::errc::permission_denied);
    EXPECT_TRUE(platform::EntryExists(file));

    std::int32_t attr = 0;
    ASSERT_FALSE(platform::GetAttributes(file, attr));
    ASSERT_TRUE(platform::IsReadOnly(attr));
    ASSERT_FALSE(platform::SetAttributes(file, platform::WritableAttributes(attr)));
    // Only the ARCHIVE bit that writing set is left, so clearing read-only touched no other
    // attribute.
    EXPECT_EQ(Attributes(file), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_FALSE(platform::DeleteFile(file));
    EXPECT_FALSE(platform::EntryExists(file));
}

// The tree holds a deep read-only file, one both read-only and hidden, and a read-only folder. All
// of them go without a line in the run log, and the temporary folder ends empty.
TEST_F(WindowsRulesTest, TreeRemovalTakesReadOnlyFilesAndFoldersToo) {
    Put("tree/a.txt", "a");
    Put("tree/sub/deeper/ro.txt", "ro", FILE_ATTRIBUTE_READONLY);
    Put("tree/sub/b.txt", "b", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    Put("tree/other/c.txt", "c");
    SetAttributesOrThrow(At("tree/other"), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(DeleteFolderTree(At("tree")));

    EXPECT_EQ(SyncProgress.RunLog.Get(), "");
    EXPECT_TRUE(NamesIn(Temp.Path()).empty());
}

// TargetOnly sorts before or after the source's only file, b.txt, so the deletion falls at either
// end of the merge walk.
struct ReadOnlyTargetCase {
    const char* Name;
    const char* TargetOnly; // a read-only file only the target has

    // Lets the test framework print the parameter by its Name.
    friend void PrintTo(const ReadOnlyTargetCase& c, std::ostream* os) { *os << c.Name; }
};

class MirrorOverReadOnly : public WindowsRulesTest,
                           public ::testing::WithParamInterface<ReadOnlyTargetCase> {};

// A backup copy of a read-only source file is read-only itself: once its source is gone, mirror
// must still remove it, wherever it stands in the walk.
TEST_P(MirrorOverReadOnly, ReadOnlyBackupFileThatTheSourceLacksIsDeleted) {
    const ReadOnlyTargetCase& c = GetParam();
    Put("src/b.txt", "b");
    Put(std::string("tgt/") + c.TargetOnly, "gone", FILE_ATTRIBUTE_READONLY);
    std::string source = AddSeparator(At("src"));
    std::string target = AddSeparator(At("tgt"));

    EXPECT_TRUE(SyncFolders(source, target, SyncMirror));

    // The run log holds exactly one line: the deletion, with its relative name and a CR LF end.
    EXPECT_EQ(SyncProgress.RunLog.Get(), std::string("delete ") + c.TargetOnly + "\r\n");
    EXPECT_EQ(NamesIn(At("tgt")), (std::set<std::string>{"b.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Positions, MirrorOverReadOnly,
                         ::testing::Values(ReadOnlyTargetCase{"BeforeTheLastSourceEntry", "a.txt"},
                                           ReadOnlyTargetCase{"AfterTheLastSourceEntry", "c.txt"}),
                         CaseName());

// ---- Writing a file anew ----

struct CreateAlwaysCase {
    const char* Name;
    DWORD Attributes;
    // Whether truncating the existing file must fail.
    bool Refused;
    bool WineShows; // wine refuses it too

    friend void PrintTo(const CreateAlwaysCase& c, std::ostream* os) { *os << c.Name; }
};

class CreateAlways : public WindowsRulesTest,
                     public ::testing::WithParamInterface<CreateAlwaysCase> {};

// Truncating overwrites a normal or archive file but is refused for read-only, hidden or system
// ones, and a refused file keeps its old content. Cases that wine does not refuse are skipped
// under wine.
TEST_P(CreateAlways, ExistingFileIsWrittenAnewUnlessItsAttributesForbidIt) {
    const CreateAlwaysCase& c = GetParam();
    if (!c.WineShows && UnderWine())
        GTEST_SKIP() << "wine writes a hidden or system file anew where Windows refuses";
    std::string file = Put("file.txt", "old", c.Attributes);
    platform::File created;
    std::error_code error = created.Create(file, platform::File::Existing::Truncate);
    // Closed before the file is read back, so the check sees only what the create left.
    created.Close();
    EXPECT_EQ(static_cast<bool>(error), c.Refused) << error.message();
    EXPECT_EQ(ReadFile(file), c.Refused ? "old" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, CreateAlways,
    ::testing::Values(CreateAlwaysCase{"Normal", 0, false, true},
                      CreateAlwaysCase{"Archive", FILE_ATTRIBUTE_ARCHIVE, false, true},
                      CreateAlwaysCase{"ReadOnly", FILE_ATTRIBUTE_READONLY, true, true},
                      CreateAlwaysCase{"Hidden", FILE_ATTRIBUTE_HIDDEN, true, false},
                      CreateAlwaysCase{"System", FILE_ATTRIBUTE_SYSTEM, true, false},
                      CreateAlwaysCase{"HiddenSystem",
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true, false}),
    CaseName());

// The copy never writes an existing target anew: its data goes into a new file beside it that
// then takes its place, so whatever attributes the old target had, it ends as the source is.
TEST_F(WindowsRulesTest, CopyBringsATargetInLineWhateverItsAttributes) {
    // Each source attribute set meets each target set, eight rounds in all. Every round must end
    // with the source's attributes and content, and with no temporary file in the folder.
    const DWORD targetAttributes[] = {
        FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_READONLY,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY};
    const DWORD sourceAttributes[] = {FILE_ATTRIBUTE_ARCHIVE,
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY};
    for (DWORD sourceAttr : sourceAttributes) {
        for (DWORD targetAttr : targetAttributes) {
            SCOPED_TRACE(std::to_string(sourceAttr) + " over " + std::to_string(targetAttr));
            std::string source = Put("src.txt", "new content", sourceAttr);
            std::string target = Put("tgt.txt", "old", targetAttr);
            EXPECT_TRUE(CopyFileData(source, target));
            EXPECT_EQ(ReadFile(target), "new content");
            EXPECT_EQ(Attributes(target), sourceAttr);
            EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"src.txt", "tgt.txt"}));
            // Reset to normal so the next round's Put can write over both files, read-only ones
            // included.
            SetAttributesOrThrow(source, FILE_ATTRIBUTE_NORMAL);
            SetAttributesOrThrow(target, FILE_ATTRIBUTE_NORMAL);
        }
    }
}

// ---- Sharing ----

TEST_F(WindowsRulesTest, SourceHeldOpenForWritingByAnotherProgramIsStillCopied) {
    std::string source = Put("src.txt", "being written");
    // The writer allows reading and writing by others. The copy can open this source only if it,
    // too, allows another writer.
    HANDLE writer =
        ::CreateFileW(Widen(source).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    bool copied = CopyFileData(source, At("tgt.txt"));
    ::CloseHandle(writer);
    EXPECT_TRUE(copied);
    EXPECT_EQ(ReadFile(At("tgt.txt")), "being written");
}

TEST_F(WindowsRulesTest, TargetHeldOpenWithoutSharingFailsTheCopyAndKeepsIt) {
    std::string source = Put("src.txt", "new");
    std::string target = Put("tgt.txt", "old");
    // Share mode 0 locks out every other open of the target, so the copy fails. The old content
    // stays, and no temporary file is left beside it.
    HANDLE holder = ::CreateFileW(Widen(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    bool copied = CopyFileData(source, target);
    ::CloseHandle(holder);
    EXPECT_FALSE(copied);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"src.txt", "tgt.txt"}));
}

// A backup reading the user's files must not keep the user from renaming or deleting them.
TEST_F(WindowsRulesTest, FileBeingCopiedAndFolderBeingListedCanBeRenamedMeanwhile) {
    Put("folder/a.txt", "a");
    Put("folder/b.txt", "b");
    platform::File source;
    // The file is renamed between open and read. The handle still reads the content it opened,
    // which the rename allows only because the open permits deletion and renaming.
    ASSERT_FALSE(source.OpenForReading(At("folder/a.txt")));
    EXPECT_TRUE(::MoveFileExW(Widen(At("folder/a.txt")).c_str(),
                              Widen(At("folder/renamed.txt")).c_str(), 0));
    char buffer[8];
    std::size_t got = 0;
    EXPECT_FALSE(source.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), "a"); // the copy goes on with what it opened
    source.Close();

    platform::FolderReader reader;
    ASSERT_FALSE(reader.Open(At("folder")));
    // The folder itself is moved while its reader is open, and the listing still yields both
    // names, including the renamed one.
    EXPECT_TRUE(::MoveFileExW(Widen(At("folder")).c_str(), Widen(At("moved")).c_str(), 0));
    std::set<std::string> names;
    platform::EntryInfo entry;
    while (reader.Next(entry))
        names.insert(entry.Name);
    EXPECT_EQ(names, (std::set<std::string>{"b.txt", "renamed.txt"}));
}

// Makes a junction at `link` that leads to the folder `to`; false where the file system makes
// none.
bool MakeJunction(const std::string& link, const std::string& to) {
    if (!::CreateDirectoryW(Widen(link).c_str(), nullptr))
        return false;
    // FILE_FLAG_OPEN_REPARSE_POINT opens the new empty folder itself to set the point on it, and
    // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened.
    HANDLE handle =
        ::CreateFileW(Widen(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    // The mount-point form of a reparse buffer: tag, length, reserved; the offsets and lengths
    // of the substitute and the print name; then both names, each ended by a zero.
    std::wstring substitute = L"\\??\\" + Widen(to);
    std::wstring print = Widen(to);
    // Header words: substitute offset 0, its length in bytes, print name offset just past the
    // substitute's zero, print length. The lengths leave out the zeros, so a 10-character
    // substitute gives 0, 20, 22.
    std::vector<WORD> data = {0, static_cast<WORD>(substitute.size() * 2),
                              static_cast<WORD>((substitute.size() + 1) * 2),
                              static_cast<WORD>(print.size() * 2)};
    data.insert(data.end(), substitute.begin(), substitute.end());
    data.push_back(0);
    data.insert(data.end(), print.begin(), print.end());
    data.push_back(0);
    // Eight bytes come first: tag, data length and a reserved word. The vector's zero fill leaves
    // the reserved word 0.
    std::vector<char> buffer(8 + data.size() * 2);
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    // The data length counts every byte after the eight-byte header.
    WORD length = static_cast<WORD>(data.size() * 2);
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &length, 2);
    std::memcpy(buffer.data() + 8, data.data(), data.size() * 2);
    DWORD returned = 0;
    bool made =
        ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                          static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(handle);
    return made;
}

// A profile's junctions for old programs ("My Documents", "Application Data") are hidden and
// system and lead to folders the walk meets anyway, one of them back up the tree.
TEST_F(WindowsRulesTest, HiddenSystemJunctionsAreNotFollowedAndOtherLinksAre) {
    Put("profile/Documents/a.txt", "a");
    if (!MakeJunction(At("profile/My Documents"), At("profile/Documents")) ||
        !MakeJunction(At("profile/Link"), At("profile/Documents")))
        GTEST_SKIP() << "this file system (wine's) makes no junctions";
    // Only the junction marked hidden and system is left out of the listing; the plain Link and
    // the real Documents folder stay.
    SetAttributesOrThrow(At("profile/My Documents"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(NamesIn(At("profile")), (std::set<std::string>{"Documents\\", "Link\\"}));
}

// ---- Letter case ----

TEST_F(WindowsRulesTest, NamesDifferingOnlyInCaseAreOneEntry) {
    Put("src/A.txt", "new content");
    Put("src/Photos/x.jpg", "x");
    Put("tgt/a.txt", "old");
    Put("tgt/photos/x.jpg", "x");
    Put("tgt/photos/gone.jpg", "gone");
    // The current folder is recorded so it can be compared after the sync.
    std::wstring before(MAX_PATH, L'\0');
    before.resize(::GetCurrentDirectoryW(MAX_PATH, before.data()));

    EXPECT_TRUE(SyncFolders(AddSeparator(At("src")), AddSeparator(At("tgt")), SyncMirror));
    // A matched pair keeps the target's own spelling; the walk went into the matched folder
    // instead of deleting it and copying it anew.
    EXPECT_EQ(NamesIn(At("tgt")), (std::set<std::string>{"a.txt", "photos\\"}));
    EXPECT_EQ(ReadFile(At("tgt/a.txt")), "new content");
    EXPECT_EQ(NamesIn(At("tgt/photos")), (std::set<std::string>{"x.jpg"}));
    // The run log holds only the deletion; updating a.txt in place adds no line.
    EXPECT_EQ(SyncProgress.RunLog.Get(), "delete photos\\gone.jpg\r\n");

    std::wstring after(MAX_PATH, L'\0');
    after.resize(::GetCurrentDirectoryW(MAX_PATH, after.data()));
    EXPECT_EQ(after, before); // nothing makes a folder current
}

// ABC.TXT and abc.txt compare equal. The folder x and the file X compare -1 even though their
// names match ignoring case, since folders come first.
TEST_F(WindowsRulesTest, ListingsMatchNamesIgnoringCaseButNeverAFolderWithAFile) {
    Put("one/ABC.TXT", "1");
    Put("one/x/inside", "1");
    Put("two/abc.txt", "2");
    Put("two/X", "2");
    TZanFileList one(At("one"));
    TZanFileList two(At("two"));
    ASSERT_EQ(one.Count(), 2u);
    ASSERT_EQ(two.Count(), 2u);
    EXPECT_EQ(one[0].Name, "x"); // folders first
    EXPECT_EQ(two[0].Name, "abc.txt");
    EXPECT_EQ(CompareFileObj(one[1], two[0]), 0);
    EXPECT_EQ(CompareFileObj(one[0], two[1]), -1);
}

struct NamePair {
    const wchar_t* A;
    const wchar_t* B;
    bool SameFile; // the file system takes the two for one name
};

TEST(WindowsNameOrderTest, KeysOrderAsTheLocaleComparisonAndTieOnlyForOneName) {
    const NamePair pairs[] = {
        {L"a.txt", L"A.TXT", true},           {L"Zeta", L"zeta", true},
        {L"\u00c4pfel", L"\u00e4PFEL", true}, {L"b.txt", L"A.txt", false},
        {L"\u00c4pfel", L"apfel", false},     {L"apfel", L"apfel2", false},
        {L"co-op", L"coop", false},           {L"10.txt", L"9.txt", false},
        {L"a\u00adb", L"ab", false},          {L"stra\u00dfe", L"strasse", false},
        {L"\u00e9t\u00e9", L"ETE", false},    {L"\u03a3\u03b9", L"\u03c3\u0399", true},
    };
    for (const NamePair& pair : pairs) {
        std::string a = platform::Narrow(pair.A);
        std::string b = platform::Narrow(pair.B);
        SCOPED_TRACE(a + " / " + b);
        // CompareStringW returns one of three values, centred on CSTR_EQUAL, so subtracting it
        // gives -1, 0 or 1.
        int expected =
            ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, pair.A, -1, pair.B, -1) -
            CSTR_EQUAL;
        // The sign of the sort-key comparison must match the locale comparison.
        int keys = platform::MakeNameSortKey(a).compare(platform::MakeNameSortKey(b));
        // (keys > 0) - (keys < 0) turns the comparison result into its sign.
        EXPECT_EQ((keys > 0) - (keys < 0), expected);
        // Only tied keys go to CompareTiedNames, so pairs the locale orders as equal can still be
        // told apart as two names.
        int tie = keys == 0 ? platform::CompareTiedNames(a, b) : keys;
        EXPECT_EQ(tie == 0, pair.SameFile);
    }
}

// ---- Listing ----

TEST_F(WindowsRulesTest, ListingGivesLocalDosTimesInTwoSecondStepsAndAttributeBits) {
    struct {
        const char* Name;
        // SYSTEMTIME order is year, month, day of week, day, hour, minute, second, milliseconds.
        SYSTEMTIME Local;
        DWORD Attributes;
        std::int32_t Time;
    } cases[] = {
        {"even.txt",
         {2024, 12, 3, 11, 19, 53, 2, 0},
         FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
         Packed(2024, 12, 11, 19, 53, 2)},
        {"hidden.txt",
         {1999, 1, 5, 1, 0, 0, 1, 0},
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
         Packed(1999, 1, 1, 0, 0, 0)},
        {"odd.txt",
         {2024, 6, 6, 1, 12, 34, 57, 500},
         FILE_ATTRIBUTE_ARCHIVE,
         Packed(2024, 6, 1, 12, 34, 56)},
        {"system.txt",
         {2107, 12, 6, 31, 23, 59, 59, 999},
         FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
         Packed(2107, 12, 31, 23, 59, 58)},
    };
    // Each file's content is its own name, so its expected size is the name's length.
    for (const auto& c : cases) {
        std::string path = Put(c.Name, c.Name);
        SetLocalWriteTime(path, c.Local);
        SetAttributesOrThrow(path, c.Attributes);
    }
    ::CreateDirectoryW(Widen(At("folder")).c_str(), nullptr);
    TZanFileList list(Temp.Path());
    ASSERT_FALSE(list.Error());
    // One entry more than the cases, for the folder, which sorts first.
    ASSERT_EQ(list.Count(), std::size(cases) + 1);
    EXPECT_EQ(list[0].ItemType, u'D');
    EXPECT_NE(list[0].Attr & FILE_ATTRIBUTE_DIRECTORY, 0);
    for (std::size_t i = 1; i < list.Count(); ++i) {
        const TZanFileObj& entry = list[i];
        SCOPED_TRACE(entry.Name);
        const auto& c = cases[i - 1]; // the cases stand in name order
        EXPECT_EQ(entry.Name, c.Name);
        EXPECT_EQ(entry.ItemType, u'F');
        EXPECT_EQ(entry.Time, c.Time);
        EXPECT_EQ(entry.Size, static_cast<std::int64_t>(std::string(c.Name).size()));
        // The compared bits must equal exactly the bits that were set, archive included.
        EXPECT_EQ(platform::ComparedAttributes(entry.Attr),
                  static_cast<std::int32_t>(c.Attributes));
    }
}

// A time before 1980 clamps to 1980-01-01 00:00:00, and one after 2107 clamps to the last DOS
// value, 2107-12-31 23:59:58. Name order puts old.txt first.
TEST_F(WindowsRulesTest, ListingClampsTimesOutsideTheDosRange) {
    SetLocalWriteTime(Put("old.txt", ""), {1975, 3, 0, 4, 10, 0, 0, 0});
    SetLocalWriteTime(Put("young.txt", ""), {2150, 1, 0, 1, 0, 0, 0, 0});
    TZanFileList list(Temp.Path());
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].Time, Packed(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(list[1].Time, Packed(2107, 12, 31, 23, 59, 58));
}

TEST_F(WindowsRulesTest, CopyGivesTheTargetTheTimeAndAttributesTheListingCompares) {
    std::string source = Put("src/f.txt", "content");
    // An odd second with milliseconds makes the copy keep a time that packs to the same DOS value.
    SetLocalWriteTime(source, {2023, 2, 0, 14, 8, 15, 31, 250});
    SetAttributesOrThrow(source, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ::CreateDirectoryW(Widen(At("tgt")).c_str(), nullptr);
    EXPECT_TRUE(CopyFileData(source, At("tgt/f.txt")));
    TZanFileList sources(At("src"));
    TZanFileList targets(At("tgt"));
    ASSERT_EQ(sources.Count(), 1u);
    ASSERT_EQ(targets.Count(), 1u);
    // Time, size and compared attributes of the copy all match the source, so FileObjDiffers finds
    // nothing.
    EXPECT_FALSE(FileObjDiffers(sources[0], targets[0]));
}

// The compressed, temporary and not-indexed bits lie above the low eight bits and are ignored.
// Archive, read-only, hidden and system lie within them and make two files differ.
TEST(WindowsAttributeTest, OnlyTheLowEightAttributeBitsMakeFilesDiffer) {
    const struct {
        DWORD A;
        DWORD B;
        bool Differ;
    } cases[] = {
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_COMPRESSED, false},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY, false},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
         false},
        {FILE_ATTRIBUTE_ARCHIVE, 0, true},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY, true},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, true},
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM, true},
    };
    for (const auto& c : cases) {
        TZanFileObj a;
        TZanFileObj b;
        a.Attr = static_cast<std::int32_t>(c.A);
        b.Attr = static_cast<std::int32_t>(c.B);
        EXPECT_EQ(FileObjDiffers(a, b), c.Differ) << c.A << " / " << c.B;
    }
}

TEST_F(WindowsRulesTest, FileBeyondFourGibibytesIsListedInFull) {
    std::string path = Put("big.bin", "");
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // Sparse, so that the size takes no room on the disk.
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER size{};
    // 5 GiB plus 3 bytes is more than 32 bits hold, so a size cut to either 32-bit half would
    // show.
    size.QuadPart = (std::int64_t{5} << 30) + 3;
    // Moving the pointer past the end and setting the end there grows the file without writing
    // data.
    bool extended = ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    if (!extended)
        GTEST_SKIP() << "the file system of the temporary folder holds no file this large";
    TZanFileList list(Temp.Path());
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].Size, size.QuadPart);
}

TEST_F(WindowsRulesTest, OneFolderHasOneIdentityUnderEverySpelling) {
    Put("Folder/a.txt", "a");
    Put("other/b.txt", "b");
    auto identity = [](const std::string& path) {
        platform::FolderReader reader;
        EXPECT_FALSE(reader.Open(path)) << path;
        return reader.Identity();
    };
    platform::FolderIdentity folder = identity(At("Folder"));
    // Another letter case, a trailing separator and a .. step all reach the same identity, while a
    // different folder's differs.
    EXPECT_EQ(identity(At("FOLDER")), folder);
    EXPECT_EQ(identity(AddSeparator(At("folder"))), folder);
    EXPECT_EQ(identity(At("other/../Folder")), folder);
    EXPECT_FALSE(identity(At("other")) == folder);
}

// ---- Paths ----

TEST(WindowsPathTest, RootsKeepTheirSeparatorAndRelativePartsResolve) {
    const struct {
        const char* Path;
        bool Root;
        const char* Stripped;
    } cases[] = {
        {"C:\\", true, "C:\\"},
        {"C:", false, "C:"},
        {"C:\\Data\\", false, "C:\\Data"},
        {"\\\\server\\share\\", true, "\\\\server\\share\\"},
        {"\\\\server\\share\\Data\\", false, "\\\\server\\share\\Data"},
        {"\\\\?\\C:\\", true, "\\\\?\\C:\\"},
        {"\\\\?\\UNC\\server\\share\\", true, "\\\\?\\UNC\\server\\share\\"},
        {"\\", false, "\\"},
    };
    for (const auto& c : cases) {
        // Drive roots, share roots and their long forms keep their separator when stripped, since
        // removing it would change what they name. "C:" alone and a lone backslash are not roots,
        // and stripping leaves them as they are.
        EXPECT_EQ(platform::IsRootPath(c.Path), c.Root) << c.Path;
        EXPECT_EQ(StripSeparator(c.Path), c.Stripped) << c.Path;
    }
    // Dot steps resolve as text, and forward slashes become backslashes.
    EXPECT_EQ(platform::AbsolutePath("C:\\Data\\old\\..\\new\\.\\x.txt"), "C:\\Data\\new\\x.txt");
    EXPECT_EQ(platform::AbsolutePath("C:/Data/x.txt"), "C:\\Data\\x.txt");
}

TEST_F(WindowsRulesTest, PathsBeyond260CharactersWorkThroughTheLongForm) {
    std::string deep = Temp.Path();
    // Levels of 60 letters (a, b, c and so on) are added until the path passes 300 characters,
    // beyond the 260 of the plain form.
    for (char level = 'a'; deep.size() < 300; ++level)
        deep = JoinPath(deep, std::string(60, level));
    ASSERT_FALSE(platform::CreateFolderPath(deep));
    EXPECT_TRUE(platform::FolderExists(deep));

    std::string source = Put("src/f.txt", "deep content");
    std::string target = JoinPath(deep, "f.txt");
    // The limit is counted in UTF-16 units, the unit Windows measures paths in.
    ASSERT_GT(Utf16Length(target), 260u);
    EXPECT_TRUE(CopyFileData(source, target));
    EXPECT_EQ(SyncProgress.RunLog.Get(), ""); // long, but created: nothing to report
    TZanFileList list(deep);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0].Name, "f.txt");
    EXPECT_EQ(list[0].Size, 12);

    // A mirror walk below it, and the removal of the whole tree.
    Put("src/sub/g.txt", "g");
    // The mirror walk runs below the deep folder, keeps f.txt there, and adds the sub folder.
    EXPECT_TRUE(SyncFolders(AddSeparator(At("src")), AddSeparator(deep), SyncMirror));
    EXPECT_EQ(NamesIn(deep), (std::set<std::string>{"f.txt", "sub\\"}));
    EXPECT_EQ(NamesIn(JoinPath(deep, "sub")), (std::set<std::string>{"g.txt"}));
    // Removing the first level takes the whole deep tree, leaving only src.
    EXPECT_TRUE(DeleteFolderTree(At(std::string(60, 'a'))));
    EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"src\\"}));
}

// The plain form drops a final dot or space and takes aux.txt for a device; every absolute
// path goes in the "\\?\" form, where each names the file of that very name.
TEST_F(WindowsRulesTest, NamesEndingInADotOrASpaceAndDeviceNamesAreFilesOfTheirOwn) {
    std::string source = Put("src.txt", "content");
    stdfs::create_directories(At("target"));
    const std::set<std::string> names = {"dot.", "space ", "aux.txt", "con", "nul.tar.gz"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(CopyFileData(source, At("target/" + name)));
        platform::File copy;
        ASSERT_FALSE(copy.OpenForReading(At("target/" + name)));
        char buffer[16];
        std::size_t got = 0;
        EXPECT_FALSE(copy.Read(buffer, sizeof buffer, got));
        EXPECT_EQ(std::string(buffer, got), "content");
    }
    EXPECT_EQ(NamesIn(At("target")), names);
    EXPECT_EQ(NamesIn(At("target/sub/../.")), names); // "." and ".." resolve as text
    for (const std::string& name : names)
        EXPECT_FALSE(platform::DeleteFile(At("target/" + name))) << name;
    EXPECT_EQ(NamesIn(At("target")), std::set<std::string>{});
}

// A 300-character name is more than one name may hold, so the create fails. The log gives one line
// naming the path, the count of copied files stays zero, and nothing is left beside the source.
TEST_F(WindowsRulesTest, NameLongerThanTheFileSystemTakesFailsWithALineThatSaysSo) {
    std::string source = Put("src.txt", "x");
    std::string target = At(std::string(300, 'n'));
    EXPECT_FALSE(CopyFileData(source, target));
    EXPECT_EQ(SyncProgress.RunLog.Get(),
              "cannot create " + target + ": the path is longer than this system allows\r\n");
    EXPECT_EQ(SyncProgress.CopiedFiles.load(), 0);
    EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"src.txt"})) << "no temporary file";
}

// ---- The job file ----

TEST_F(WindowsRulesTest, JobFileIsReplacedWholeAndKeepsItsHiddenAttribute) {
    // The check compares only the hidden bit; the folder must end with just the two job files, so
    // no temporary file is left.
    const struct {
        const char* Name;
        DWORD Attributes;
    } cases[] = {{"plain.csv", FILE_ATTRIBUTE_ARCHIVE},
                 {"hidden.csv", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE}};
    for (const auto& c : cases) {
        std::string path = Put(c.Name, "old jobs\r\n", c.Attributes);
        EXPECT_FALSE(platform::ReplaceFileContent(path, "new jobs\r\n")) << c.Name;
        EXPECT_EQ(ReadFile(path), "new jobs\r\n") << c.Name;
        EXPECT_EQ(Attributes(path) & FILE_ATTRIBUTE_HIDDEN, c.Attributes & FILE_ATTRIBUTE_HIDDEN);
    }
    EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"plain.csv", "hidden.csv"}));
}

// A read-only job file is refused with permission_denied. Its content stays and no temporary file
// is left.
TEST_F(WindowsRulesTest, ReadOnlyJobFileIsRefusedAndKept) {
    std::string path = Put("backups.csv", "old jobs\r\n", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(platform::ReplaceFileContent(path, "new jobs\r\n"), std::errc::permission_denied);
    EXPECT_EQ(ReadFile(path), "old jobs\r\n");
    EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"backups.csv"}));
}

TEST_F(WindowsRulesTest, SecondSaveWhileOneIsWritingIsRefused) {
    std::string path = Put("backups.csv", "old jobs\r\n");
    platform::ReplacingFile first;
    ASSERT_FALSE(first.Create(path));
    platform::ReplacingFile second;
    // The first save still completes, with Write, Flush and Replace in that order, and its content
    // replaces the old.
    EXPECT_TRUE(second.Create(path)); // the temporary file is shared with nobody
    ASSERT_FALSE(first.Write("first\r\n", 7));
    ASSERT_FALSE(first.Flush());
    ASSERT_FALSE(first.Replace());
    EXPECT_EQ(ReadFile(path), "first\r\n");
}

TEST_F(WindowsRulesTest, SaveCutShortLeavesTheOldJobFileAndNoTemporaryFile) {
    std::string path = Put("backups.csv", "old jobs\r\n");
    // A fault on writing or on the final replace makes ReplaceFileContent fail. Each time, the old
    // content stays and the temporary file is gone. The faults are cleared before the checks so
    // those file calls run normally.
    for (platform::FaultPoint point :
         {platform::FaultPoint::Write, platform::FaultPoint::Replace}) {
        platform::InjectFault(point, std::errc::no_space_on_device);
        EXPECT_TRUE(platform::ReplaceFileContent(path, "new jobs\r\n"));
        platform::ClearFaults();
        EXPECT_EQ(ReadFile(path), "old jobs\r\n");
        EXPECT_EQ(NamesIn(Temp.Path()), (std::set<std::string>{"backups.csv"}));
    }
}

} // namespace
} // namespace varnholt::test

#endif
