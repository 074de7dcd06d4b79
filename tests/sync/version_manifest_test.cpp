// SPDX-License-Identifier: GPL-3.0-or-later
// A run's manifest reads back exactly what was written, whatever bytes a name holds, and a
// manifest cut short at any byte reads back up to its last whole line.

#include "sync/version_manifest.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

// SomeManifest gives every path one Replaced event, with sizes counting up from 1 and times from
// -5 + size seconds with 700 ns, so the second path gets size 2 and time {-3, 700}; the earliest
// times fall before 1970, so negative seconds are read back too.
Manifest SomeManifest(const std::vector<std::string>& paths) {
    Manifest manifest{"2027-01-15T08-00-00.000Z", {1'800'000'000, 0}, 12, {}};
    std::int64_t size = 0;
    for (const std::string& path : paths)
        manifest.Events.push_back({VersionEvent::Replaced, path, ++size, {-5 + size, 700}});
    return manifest;
}

// The ASSERT on the event count stops the test before the loop could index past the shorter list.
void ExpectSame(const Manifest& read, const Manifest& written) {
    EXPECT_EQ(read.Stamp, written.Stamp);
    EXPECT_EQ(read.Time, written.Time);
    EXPECT_EQ(read.JobId, written.JobId);
    ASSERT_EQ(read.Events.size(), written.Events.size());
    for (std::size_t i = 0; i < read.Events.size(); ++i) {
        EXPECT_EQ(read.Events[i].Kind, written.Events[i].Kind);
        EXPECT_EQ(read.Events[i].Path, written.Events[i].Path);
        EXPECT_EQ(read.Events[i].Size, written.Events[i].Size);
        EXPECT_EQ(read.Events[i].Modified, written.Events[i].Modified);
    }
}

// Each name holds a tab, a line break, a backslash, a control byte or a text that looks already
// escaped, so the written form must escape them for the reader to split fields and lines in the
// right places.
TEST(VersionManifest, NamesComeBackWhateverCharactersTheyHold) {
    const Manifest written = SomeManifest({
        "tab\there",
        "line\nbreak",
        "carriage\rreturn",
        "back\\slash",
        "looks\\x41escaped",
        "\\\\",
        "control\x01\x1f\x7f",
        "sub/ünïcødé €",
        "field\tand\nline\\mixed",
        " blank ",
    });
    Manifest read;
    ASSERT_TRUE(ParseManifest(ManifestText(written), read));
    ExpectSame(read, written);
}

TEST(VersionManifest, EveryEventKindComesBack) {
    Manifest written = SomeManifest({"a", "b", "c", "d", "e"});
    const VersionEvent kinds[] = {VersionEvent::Replaced, VersionEvent::Deleted,
                                  VersionEvent::Added, VersionEvent::AddedFolder,
                                  VersionEvent::DeletedFolder};
    // Five paths against five kinds, so each kind is written and read once.
    for (std::size_t i = 0; i < written.Events.size(); ++i)
        written.Events[i].Kind = kinds[i];
    Manifest read;
    ASSERT_TRUE(ParseManifest(ManifestText(written), read));
    ExpectSame(read, written);
}

// A cut text must fail while the header is incomplete and otherwise yield exactly the events whose
// lines end at or before the cut.
TEST(VersionManifest, ATextCutAnywhereReadsBackItsWholeLines) {
    const Manifest written = SomeManifest({"first", "sec\nond", "third"});
    const std::string text = ManifestText(written);
    const std::size_t header = ManifestHeader(written).size();
    for (std::size_t length = 0; length <= text.size(); ++length) {
        Manifest read;
        bool readable = ParseManifest(text.substr(0, length), read);
        // The header alone already reads: a cut at exactly its length gives a manifest with no
        // events.
        ASSERT_EQ(readable, length >= header) << length;
        if (!readable)
            continue;
        std::size_t whole = 0;
        // end sums the header and line lengths; an event counts once its line ends within the cut,
        // so with a 40-byte header and a 20-byte first line, a cut at 59 gives 0 events and a cut
        // at 60 gives 1. The escaped line break in "sec\nond" must not end a line early.
        for (std::size_t end = header; whole < written.Events.size(); ++whole) {
            end += ManifestLine(written.Events[whole]).size();
            if (end > length)
                break;
        }
        Manifest expected = written;
        expected.Events.resize(whole);
        ExpectSame(read, expected);
    }
}

// Each stranger line breaks the format in one way, and a blank line is among them; the parse still
// succeeds and keeps the valid line after it.
TEST(VersionManifest, ALineItCannotReadIsPassedOver) {
    const Manifest written = SomeManifest({"kept"});
    const std::string header = ManifestHeader(written);
    const std::string line = ManifestLine(written.Events[0]);
    for (std::string_view stranger :
         {"renamed\t1\t0.000000000\tx\n", "replaced\tbig\t0.000000000\tx\n",
          "replaced\t1\t0.5\tx\n", "replaced\t1\t0.000000000\tbad\\q\n",
          "replaced\t1\t0.000000000\t\n", "replaced\t1\t0.000000000\tx\textra\n", "\n"}) {
        Manifest read;
        ASSERT_TRUE(ParseManifest(header + std::string(stranger) + line, read)) << stranger;
        ExpectSame(read, written);
    }
}

// On every platform the manifest stores '/' between levels, and both conversions must agree with
// the native separator.
TEST(VersionManifest, PathsUseSlashesOnEveryPlatform) {
    const PathString native =
        std::string("a") + platform::PathSeparator + "b" + platform::PathSeparator + "c";
    EXPECT_EQ(ToManifestPath(native), "a/b/c");
    EXPECT_EQ(FromManifestPath("a/b/c"), native);
}

} // namespace
} // namespace varnholt
