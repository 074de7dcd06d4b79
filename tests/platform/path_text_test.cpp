// SPDX-License-Identifier: GPL-3.0-or-later
// Path text on this OS: final separators, joining, the folder above, and the lengths. The
// cases write "/" for this OS's own separator and "<root>" for a root of its file systems;
// Windows's other roots and its second separator are in the Windows tests.

#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace varnholt::test {
namespace {

using platform::PathString;

#ifdef _WIN32
// Root is the text that Native puts in place of "<root>".
const PathString Root = "C:\\";
#else
const PathString Root = "/";
#endif

// The path of a case in this OS's own form.
PathString Native(std::string path) {
    // Each "/" is turned into this OS's separator first, and only then is the six-character
    // "<root>" prefix replaced. So on Windows "<root>a/" becomes "C:\a\".
    for (char& c : path)
        if (c == '/')
            c = platform::PathSeparator;
    if (path.starts_with("<root>"))
        path.replace(0, 6, Root);
    return path;
}

// AddSeparator adds one final separator only where there is none. StripSeparator takes off just
// one, so "a//" becomes "a/". WithoutTrailingSeparators takes off all of them. A root comes back
// unchanged from all three and is the only case IsRootPath accepts.
TEST(PathTextTest, FinalSeparatorsAreAddedAndStrippedButARootKeepsItsOwn) {
    const struct {
        const char* Path;
        const char* Added;
        const char* StrippedOnce;
        const char* Trimmed;
        bool Root;
    } cases[] = {
        {"a", "a/", "a", "a", false},
        {"a/", "a/", "a", "a", false},
        {"a//", "a//", "a/", "a", false},
        {"a/b", "a/b/", "a/b", "a/b", false},
        {"<root>", "<root>", "<root>", "<root>", true},
        {"<root>a/", "<root>a/", "<root>a", "<root>a", false},
    };
    for (const auto& c : cases) {
        const PathString path = Native(c.Path);
        EXPECT_EQ(platform::AddSeparator(path), Native(c.Added)) << c.Path;
        EXPECT_EQ(platform::StripSeparator(path), Native(c.StrippedOnce)) << c.Path;
        EXPECT_EQ(platform::WithoutTrailingSeparators(path), Native(c.Trimmed)) << c.Path;
        EXPECT_EQ(platform::IsRootPath(path), c.Root) << c.Path;
    }
    // An empty path gains a separator, but stripping one leaves it empty.
    EXPECT_EQ(platform::AddSeparator(""), Native("/"));
    EXPECT_EQ(platform::StripSeparator(""), "");
}

// "/tx/a" shares the text "/t" with the folder but does not lie inside it, so PathBelow gives the
// empty string. A folder with or without a final separator gives the same part below.
TEST(PathTextTest, ThePartBelowAFolderIsEmptyForTheFolderItselfAndForPathsOutsideIt) {
    const struct {
        const char* Folder;
        const char* Path;
        const char* Below;
    } cases[] = {
        {"/t", "/t/a/b", "a/b"}, {"/t/", "/t/a", "a"}, {"/t", "/t", ""},
        {"/t", "/t/", ""},       {"/t", "/tx/a", ""},  {"/", "/a", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::PathBelow(Native(c.Folder), Native(c.Path)), Native(c.Below))
            << c.Folder << " " << c.Path;
}

// A folder that already ends in a separator, such as a root or "a//", is joined with no separator
// added, and its own separators are kept.
TEST(PathTextTest, AJoinPutsOneSeparatorWhereTheFolderHasNone) {
    const struct {
        const char* Folder;
        const char* Name;
        const char* Joined;
    } cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a//", "b", "a//b"},
        {"<root>", "b", "<root>b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::JoinPath(Native(c.Folder), Native(c.Name)), Native(c.Joined))
            << c.Folder;
    // An empty folder joined to a name gives the name behind a separator.
    EXPECT_EQ(platform::JoinPath("", "b"), Native("/b"));
}

// ParentPath drops a final separator if there is one ("a/b/" gives "a/b"). ParentFolder goes up a
// level either way ("a/b/" gives "a"). A bare name's parent is ".", and a root's parent is the
// root itself.
TEST(PathTextTest, TheFolderAboveCountsAFinalSeparatorOnlyInTheParentPath) {
    const struct {
        const char* Path;
        const char* ParentPath;
        const char* ParentFolder;
    } cases[] = {
        {"a/b", "a", "a"},
        {"a/b/", "a/b", "a"},
        {"a", ".", "."},
        {"a/", "a", "."},
        {"a//b", "a/", "a/"},
        {"<root>a", "<root>", "<root>"},
        {"<root>a/", "<root>a", "<root>"},
        {"<root>", "<root>", "<root>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ParentPath(Native(c.Path)), Native(c.ParentPath)) << c.Path;
        EXPECT_EQ(platform::ParentFolder(Native(c.Path)), Native(c.ParentFolder)) << c.Path;
    }
}

// Utf16Length counts one unit for each character of up to three UTF-8 bytes and two units for a
// four-byte character. So "a", é and 𝄞 give 1 + 1 + 2 = 4. PathToText must give back the same
// bytes.
TEST(PathTextTest, APathIsMeasuredInUtf16Units) {
    const struct {
        const char* Path;
        std::size_t Units;
    } cases[] = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9", 1},         // é, two bytes
        {"\xE2\x82\xAC", 1},     // €, three bytes
        {"\xF0\x9D\x84\x9E", 2}, // 𝄞, four bytes: a surrogate pair
        {"a\xC3\xA9\xF0\x9D\x84\x9E", 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::Utf16Length(c.Path), c.Units) << c.Path;
        EXPECT_EQ(platform::PathToText(c.Path), c.Path);
    }
}

} // namespace
} // namespace varnholt::test
