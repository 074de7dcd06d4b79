// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that decide whether a backup entry is its source's: which two entries are one, and
// whether they differ. As the target can hold them, what the target does not keep never makes
// the two differ, what it keeps always does.

#include "sync/compare.h"

#include "platform/name_order.h"
#include "sync/sync_test_support.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace varnholt {
namespace {

using platform::TargetCapabilities;
using platform::UtcTime;

constexpr std::int64_t Ns = 1;
constexpr std::int64_t Second = 1000000000;
constexpr std::int64_t Hour = 3600 * Second;

// 2021-03-04 05:06:07.891234567 UTC: an odd second, as most are.
constexpr UtcTime Base{1614834367, 891234567};

UtcTime Plus(UtcTime time, std::int64_t ns) {
    std::int64_t total = time.Nanoseconds + ns;
    std::int64_t seconds = total / Second - (total % Second < 0 ? 1 : 0);
    return {time.Seconds + seconds, static_cast<std::int32_t>(total - seconds * Second)};
}

// The same time cut down to a step (and up, for a target that rounds up).
UtcTime Cut(UtcTime time, std::int64_t step, bool up = false) {
    std::int64_t ns = time.Nanoseconds;
    if (step <= Second) {
        std::int64_t kept = ns - ns % step;
        return up && kept != ns ? Plus({time.Seconds, static_cast<std::int32_t>(kept)}, step)
                                : UtcTime{time.Seconds, static_cast<std::int32_t>(kept)};
    }
    std::int64_t seconds = step / Second;
    UtcTime down{time.Seconds - ((time.Seconds % seconds) + seconds) % seconds, 0};
    return up && !(down == time) ? Plus(down, step) : down;
}

#ifdef _WIN32
// The listing itself takes names that differ only in case for one, as Windows does.
constexpr bool ListingIgnoresCase = true;
constexpr std::int32_t Kept = 0x20;      // archive
constexpr std::int32_t Shown = 0x80;     // what a share that keeps no archive bit shows: normal
constexpr std::int32_t Other = 0x21;     // archive and read-only
constexpr std::int32_t OnlyKept = ~0xA0; // every bit but archive and normal
#else
constexpr bool ListingIgnoresCase = false;
constexpr std::int32_t Kept = 0100640;  // a private file
constexpr std::int32_t Shown = 0100777; // what NTFS and exFAT show for every file
constexpr std::int32_t Other = 0100600;
constexpr std::int32_t OnlyKept = 0;
#endif

TZanFileObj Entry(const std::string& name, UtcTime time, std::int32_t attr = Kept,
                  std::int64_t size = 100) {
    TZanFileObj entry;
    entry.Name = name;
    entry.SortKey = platform::MakeNameSortKey(name);
    entry.ExactTime = time;
    entry.Attr = attr;
    entry.Size = size;
    return entry;
}

// A target on which every file bears the time it was written.
TargetCapabilities KeepsNoGivenTime() {
    TargetCapabilities caps;
    caps.KeepsTimeOfOpenFile = false;
    caps.KeepsGivenTimes = false;
    return caps;
}

TargetCapabilities Keeps(std::int64_t step, bool roundsUp = false, bool localTimes = false,
                         bool anyCase = false, bool attributes = true) {
    TargetCapabilities caps;
    caps.TimeStepNs = step;
    caps.TimesRoundUp = roundsUp;
    caps.KeepsLocalTimes = localTimes;
    caps.IgnoresCase = anyCase;
    if (!attributes)
        caps.KeptAttributes = OnlyKept;
    return caps;
}

struct Case {
    const char* Name;
    TargetCapabilities Target;
    TZanFileObj Source;
    TZanFileObj Backup;
    bool Match;   // the names are one entry on the target
    bool Differs; // the backup is no copy of the source
};

TEST(TargetCompareTest, WhatTheTargetCannotHoldNeverMakesABackupDifferAndTheRestAlwaysDoes) {
    const UtcTime up = Cut(Base, 2 * Second, true);
    const Case cases[] = {
        // Precision and rounding: the copy's time as each target keeps it is the same time.
        {"exact, copied", Keeps(Ns), Entry("a", Base), Entry("a", Base), true, false},
        {"100 ns, copied", Keeps(100), Entry("a", Base), Entry("a", Cut(Base, 100)), true, false},
        {"10 ms, copied", Keeps(10000000), Entry("a", Base), Entry("a", Cut(Base, 10000000)), true,
         false},
        {"1 s, copied", Keeps(Second), Entry("a", Base), Entry("a", Cut(Base, Second)), true,
         false},
        {"2 s cut down, copied", Keeps(2 * Second), Entry("a", Base),
         Entry("a", Cut(Base, 2 * Second)), true, false},
        {"2 s rounded up, copied", Keeps(2 * Second, true), Entry("a", Base), Entry("a", up), true,
         false},
        // Changes beyond the step are seen; rounding up allows one step later, never earlier.
        {"exact, 2 s later", Keeps(Ns), Entry("a", Plus(Base, 2 * Second)), Entry("a", Base), true,
         true},
        {"1 s, 3 s later", Keeps(Second), Entry("a", Plus(Base, 3 * Second)),
         Entry("a", Cut(Base, Second)), true, true},
        {"2 s rounded down, one step later", Keeps(2 * Second), Entry("a", Base), Entry("a", up),
         true, true},
        {"2 s rounded up, two steps later", Keeps(2 * Second, true), Entry("a", Base),
         Entry("a", Plus(up, 2 * Second)), true, true},
        {"2 s rounded up, one step earlier", Keeps(2 * Second, true), Entry("a", Base),
         Entry("a", Plus(up, -4 * Second)), true, true},
        // Times outside the packed form's years compare as they are.
        {"1975, copied", Keeps(Ns), Entry("a", {157766403, 0}), Entry("a", {157766403, 0}), true,
         false},
        {"1975 against 1976", Keeps(Ns), Entry("a", {157766403, 0}), Entry("a", {189302403, 0}),
         true, true},
        // Daylight saving: an exact hour is the same time only on a target of local times.
        {"local times, an hour later", Keeps(2 * Second, true, true), Entry("a", Base),
         Entry("a", Plus(up, Hour)), true, false},
        {"local times, an hour earlier", Keeps(2 * Second, true, true), Entry("a", Base),
         Entry("a", Plus(up, -Hour)), true, false},
        {"local times, an hour and 2 s", Keeps(2 * Second, true, true), Entry("a", Base),
         Entry("a", Plus(up, Hour + 2 * Second)), true, true},
        {"local times, two hours", Keeps(2 * Second, true, true), Entry("a", Base),
         Entry("a", Plus(up, 2 * Hour)), true, true},
        {"UTC times, an hour later", Keeps(2 * Second, true), Entry("a", Base),
         Entry("a", Plus(up, Hour)), true, true},
        // Letter case: one entry where the target finds names whatever their case.
        {"any case, case-only twin", Keeps(Ns, false, false, true), Entry("Photo.JPG", Base),
         Entry("photo.jpg", Base), true, false},
        {"exact case, case-only twin", Keeps(Ns), Entry("Photo.JPG", Base),
         Entry("photo.jpg", Base), ListingIgnoresCase, false},
        {"any case, other name", Keeps(Ns, false, false, true), Entry("photo1.jpg", Base),
         Entry("photo.jpg", Base), false, false},
        {"any case, same name", Keeps(Ns, false, false, true), Entry("docs", Base),
         Entry("docs", Base), true, false},
        // Permission bits (attribute bits on Windows): compared only where the target keeps them.
        {"bits kept, copied", Keeps(Ns), Entry("a", Base, Kept), Entry("a", Base, Kept), true,
         false},
        {"bits kept, changed", Keeps(Ns), Entry("a", Base, Kept), Entry("a", Base, Other), true,
         true},
        {"bits not kept, shown alike", Keeps(Ns, false, false, false, false),
         Entry("a", Base, Kept), Entry("a", Base, Shown), true, false},
        // The size always counts.
        {"bits not kept, size changed", Keeps(2 * Second, true, true, true, false),
         Entry("a", Base, Kept, 100), Entry("a", up, Shown, 101), true, true},
        {"empty file on an all-forgetting target", Keeps(2 * Second, true, true, true, false),
         Entry("A", Base, Kept, 0), Entry("a", Plus(up, -Hour), Shown, 0), true, false},
        // A target that keeps no time given: the time of the copy's writing tells nothing.
        {"no time kept, written a year later", KeepsNoGivenTime(), Entry("a", {157766403, 0}),
         Entry("a", Plus(Base, 365 * 24 * Hour)), true, false},
        {"no time kept, size changed", KeepsNoGivenTime(), Entry("a", Base, Kept, 100),
         Entry("a", Base, Kept, 101), true, true},
        {"no time kept, bits changed", KeepsNoGivenTime(), Entry("a", Base, Kept),
         Entry("a", Base, Other), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CompareFileObj(c.Source, c.Backup, c.Target) == 0, c.Match);
        EXPECT_EQ(FileObjDiffers(c.Source, c.Backup, c.Target), c.Differs);
    }
}

// A saved file keeps its size more often than not: its time alone tells the change. Two
// seconds pass over such a change only where the target keeps times in steps of two seconds.
TEST(TargetCompareTest, ASourceTimeBeyondTheTargetsStepIsAChangeHoweverClose) {
    const struct {
        const char* Name;
        std::int64_t Step;
        UtcTime Source;
        UtcTime Target;
        bool Differs;
    } cases[] = {
        {"1 ns, a save 1.4 s later", Ns, {1700000001, 600000000}, {1700000000, 200000000}, true},
        {"1 ns, 1 ns later", Ns, {1700000000, 200000001}, {1700000000, 200000000}, true},
        {"1 ns, 1 ns earlier", Ns, {1700000000, 199999999}, {1700000000, 200000000}, true},
        {"1 ns, the copy", Ns, {1700000000, 200000000}, {1700000000, 200000000}, false},
        {"100 ns, 100 ns later", 100, {1700000000, 200000100}, {1700000000, 200000000}, true},
        {"100 ns, within the step", 100, {1700000000, 200000099}, {1700000000, 200000000}, false},
        {"10 ms, 10 ms later", 10000000, {1700000000, 210000000}, {1700000000, 200000000}, true},
        {"10 ms, within", 10000000, {1700000000, 209999999}, {1700000000, 200000000}, false},
        {"1 s, a save 1.4 s later", Second, {1700000001, 600000000}, {1700000000, 0}, true},
        {"1 s, within the second", Second, {1700000000, 999999999}, {1700000000, 0}, false},
        {"2 s, a save 1.4 s later", 2 * Second, {1700000001, 600000000}, {1700000000, 0}, false},
        {"2 s, the next step", 2 * Second, {1700000002, 0}, {1700000000, 0}, true},
        {"1 ns, a day apart", Ns, {1700086400, 200000000}, {1700000000, 200000000}, true},
        {"1 ns, centuries apart", Ns, {-62135596800, 0}, {1700000000, 200000000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FileObjDiffers(Entry("a", c.Source), Entry("a", c.Target), Keeps(c.Step)),
                  c.Differs);
    }
}

// Rounding up and an hour off stay allowed at the target's own step, however fine.
TEST(TargetCompareTest, RoundingUpAndAnHourOffHoldAtAFineStepToo) {
    const UtcTime source{1700000000, 200000001};
    const UtcTime up{1700000000, 200000100};
    TargetCapabilities roundsUp = Keeps(100, true);
    EXPECT_FALSE(FileObjDiffers(Entry("a", source), Entry("a", up), roundsUp));
    EXPECT_TRUE(FileObjDiffers(Entry("a", source), Entry("a", Plus(up, 100)), roundsUp));
    TargetCapabilities local = Keeps(100, true, true);
    EXPECT_FALSE(FileObjDiffers(Entry("a", source), Entry("a", Plus(up, Hour)), local));
    EXPECT_FALSE(FileObjDiffers(Entry("a", source), Entry("a", Plus(up, -Hour)), local));
    EXPECT_TRUE(FileObjDiffers(Entry("a", source), Entry("a", Plus(up, Hour + 200)), local));
}

TEST(TargetCompareTest, ATimeBeforeTheTargetsEarliestIsThatEarliestTime) {
    TargetCapabilities fat = Keeps(2 * Second, true, true, true, false);
    fat.EarliestTime = UtcTime{315532800, 0}; // 1980-01-01
    TZanFileObj backup = Entry("a", *fat.EarliestTime);
    EXPECT_FALSE(FileObjDiffers(Entry("a", {157766403, 0}), backup, fat));     // 1975
    EXPECT_FALSE(FileObjDiffers(Entry("a", {-86400, 0}), backup, fat));        // 1969
    EXPECT_TRUE(FileObjDiffers(Entry("a", {315532800 + 60, 0}), backup, fat)); // later in 1980
    // A target that kept the early time after all (a cache that has not seen the drive again).
    EXPECT_FALSE(FileObjDiffers(Entry("a", {157766403, 0}), Entry("a", {157766403, 0}), fat));
}

TEST(TargetCompareTest, WithoutCapabilitiesTheComparisonIsThePackedOne) {
    // Two times a second apart in one packed two-second step, with every other field alike:
    // the packed fields decide, as they always did, whatever the exact times say.
    TZanFileObj a = Entry("a", Base);
    TZanFileObj b = Entry("a", Plus(Base, 10 * Hour));
    a.Time = b.Time = 0x52345678;
    EXPECT_FALSE(FileObjDiffers(a, b));
    EXPECT_TRUE(FileObjDiffers(a, b, TargetCapabilities{}));
    b.Time = 0x52345679;
    EXPECT_TRUE(FileObjDiffers(a, b));
}

using namespace varnholt::test;

// Entries of real files and folders, as a listing sees them.
class CompareTest : public EngineTest {
protected:
    // One entry as a listing sees it, made alone in a folder of its own so that a file and a
    // folder of the same name can be compared.
    TZanFileObj EntryOf(const std::string& name, bool folder) {
        std::string home = Temp / ("entry" + std::to_string(++Entries));
        if (folder)
            stdfs::create_directories(home + "/" + name);
        else
            WriteFile(home + "/" + name, "x");
        TZanFileList list(home);
        EXPECT_EQ(list.Count(), 1u);
        return list[0];
    }

    int Entries = 0;
};

// A Windows file system takes names that differ only in letter case for one name.
#ifdef _WIN32
constexpr bool NamesIgnoreCase = true;
#else
constexpr bool NamesIgnoreCase = false;
#endif

TEST_F(CompareTest, OnlyEntriesOfTheSameKindAndTheSameNameMatch) {
    struct KindAndNameCase {
        std::string NameA;
        bool FolderA;
        std::string NameB;
        bool FolderB;
        int Expected;
    };
    for (const KindAndNameCase& c : {
             KindAndNameCase{"abc.txt", false, "abc.txt", false, 0},
             KindAndNameCase{"projects", true, "projects", true, 0},
             KindAndNameCase{"ABC.TXT", false, "abc.txt", false, NamesIgnoreCase ? 0 : -1},
             KindAndNameCase{"abc.txt", false, "ABC.TXT", false, NamesIgnoreCase ? 0 : 1},
             KindAndNameCase{"x", true, "x", false, -1}, // a folder sorts before a file of its name
             KindAndNameCase{"x", false, "x", true, 1},
             KindAndNameCase{"z", true, "a", false, -1},
             KindAndNameCase{"a", false, "B", false, -1}, // case is ignored before it breaks ties
             KindAndNameCase{"b", false, "A", false, 1},
         }) {
        SCOPED_TRACE(c.NameA + " against " + c.NameB);
        TZanFileObj a = EntryOf(c.NameA, c.FolderA);
        TZanFileObj b = EntryOf(c.NameB, c.FolderB);
        EXPECT_EQ(CompareFileObj(a, b), c.Expected);
        EXPECT_EQ(CompareFileObj(b, a), -c.Expected);
    }
}

// Windows attributes are the platform tests' part; the permission bits are POSIX's.
TEST_F(CompareTest, FilesDifferInTimeStepSizeOrPermissionsButNeverInContent) {
    constexpr std::int64_t EvenSecond = 1'000'000'000;
    struct FileCase {
        const char* Name;
        std::string Content;
        std::int64_t Seconds;
        unsigned Mode;
        bool Differs;
    };
    for (const FileCase& c : {
             FileCase{"same", "content", EvenSecond, 0644, false},
             FileCase{"other content, same size", "CONTENT", EvenSecond, 0644, false},
             FileCase{"one second later, same step", "content", EvenSecond + 1, 0644, false},
             FileCase{"two seconds later", "content", EvenSecond + 2, 0644, true},
             FileCase{"two seconds earlier", "content", EvenSecond - 2, 0644, true},
             FileCase{"other size", "content!", EvenSecond, 0644, true},
#ifndef _WIN32
             FileCase{"read-only", "content", EvenSecond, 0444, true},
             FileCase{"group may write", "content", EvenSecond, 0664, true},
             FileCase{"executable", "content", EvenSecond, 0744, true},
             FileCase{"sticky", "content", EvenSecond, 01644, true},
#endif
         }) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        WriteFile(temp / "a/f", "content");
        SetModified(temp / "a/f", EvenSecond);
        WriteFile(temp / "b/f", c.Content);
        SetModified(temp / "b/f", c.Seconds);
#ifndef _WIN32
        ChangeMode(temp / "a/f", 0644);
        ChangeMode(temp / "b/f", c.Mode);
#endif

        TZanFileList a(temp / "a");
        TZanFileList b(temp / "b");

        ASSERT_EQ(a.Count(), 1u);
        ASSERT_EQ(b.Count(), 1u);
        EXPECT_EQ(FileObjDiffers(a[0], b[0]), c.Differs);
        EXPECT_EQ(FileObjDiffers(b[0], a[0]), c.Differs);
    }
}

#ifndef _WIN32
TEST_F(CompareTest, FileTypeBitsAloneDoNotMakeFilesDiffer) {
    TZanFileObj a = EntryOf("f", false);
    TZanFileObj b = a;
    b.Attr = (b.Attr & 07777) | S_IFLNK;
    b.Name = "other name";

    EXPECT_FALSE(FileObjDiffers(a, b));
}
#endif

} // namespace
} // namespace varnholt
