// SPDX-License-Identifier: GPL-3.0-or-later
#include "sync/exclude_rules.h"

#include "platform/name_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnholt::test {
namespace {

// The rules of .gitignore as its documentation gives them, against paths below the list's folder.
TEST(ExcludeRules, PatternsMatchPathsAsGitignoreDoes) {
    // folds is read once from the platform, so the rows on letter case at the end of the table
    // expect exclusion only where the OS's file system treats names differing in case as one; on a
    // case-sensitive system "*.TMP" must leave "a.tmp" in.
    const bool folds = platform::NamesIgnoreCase();
    // Each row gives the list's whole text, with lines split by "\n" as a list file holds them. It
    // also gives a path below the list's folder with "/" between names, whether that path is a
    // folder (which decides patterns that end in "/"), and the verdict expected.
    const struct {
        const char* Patterns;
        const char* Path;
        bool Folder;
        bool Excluded;
    } cases[] = {
        // A name at any depth.
        {"*.tmp", "a.tmp", false, true},
        {"*.tmp", "d/e/a.tmp", false, true},
        {"*.tmp", ".tmp", false, true},
        {"*.tmp", "a.tmpx", false, false},
        {"Thumbs.db", "photos/Thumbs.db", false, true},
        {"Thumbs.db", "photos/Thumbs.dbx", false, false},
        // A trailing "/": folders only, and everything below them.
        {"node_modules/", "web/node_modules", true, true},
        {"node_modules/", "node_modules", false, false},
        {"node_modules/", "node_modules/lib/x.js", false, true},
        // A leading "/", or one in the middle, ties the pattern to the list's folder.
        {"/Downloads/", "Downloads", true, true},
        {"/Downloads/", "home/Downloads", true, false},
        {"doc/frotz", "doc/frotz", false, true},
        {"doc/frotz", "a/doc/frotz", false, false},
        {"a/*.c", "a/x.c", false, true},
        {"a/*.c", "a/b/x.c", false, false},
        {"a?b", "a/b", false, false},
        // "**" as a whole name.
        {"**/foo", "foo", false, true},
        {"**/foo", "a/b/foo", false, true},
        {"**/cache/**", "cache", true, false},
        {"**/cache/**", "cache/x", false, true},
        {"**/cache/**", "a/b/cache/x/y", false, true},
        {"abc/**", "abc", true, false},
        {"abc/**", "abc/x/y", false, true},
        {"abc/**", "x/abc/y", false, false},
        {"a/**/b", "a/b", false, true},
        {"a/**/b", "a/x/y/b", false, true},
        {"a/**/b", "a/bc", false, false},
        // The last match decides; nothing below a folder left out comes back.
        {"*.tmp\n!keep.tmp", "d/keep.tmp", false, false},
        {"*.tmp\n!keep.tmp", "d/x.tmp", false, true},
        {"!x.tmp\n*.tmp", "x.tmp", false, true},
        {"build/\n!build/keep.txt", "build/keep.txt", false, true},
        {"/*\n!/src/", "src/a.c", false, false},
        {"/*\n!/src/", "docs/a.md", false, true},
        // Comments, escapes and blanks.
        {"# a.txt\n\n", "# a.txt", false, false},
        {"\\#a.txt", "#a.txt", false, true},
        {"\\!a.txt", "!a.txt", false, true},
        {"a.txt   ", "a.txt", false, true},
        {"a\\ ", "a ", false, true},
        {"a\\*", "a*", false, true},
        {"a\\*", "ab", false, false},
        // Names with spaces, brackets and characters beyond ASCII.
        {"my file.txt", "docs/my file.txt", false, true},
        {"* copy.*", "report copy.doc", false, true},
        {"file[0-9].txt", "file3.txt", false, true},
        {"file[0-9].txt", "filex.txt", false, false},
        {"[!a]*", "abc", false, false},
        {"[!a]*", "bcd", false, true},
        {"\\[draft\\].txt", "[draft].txt", false, true},
        {"\\[draft\\].txt", "d.txt", false, false},
        {"Ünï*", "Ünïcode ☃", false, true},
        {"?.txt", "é.txt", false, true},
        {"[é]x", "éx", false, true},
        {"/Фото/", "Фото", true, true},
        // Letter case as the file system of the OS finds names.
        {"*.TMP", "a.tmp", false, folds},
        {"/Downloads/", "downloads", true, folds},
        {"ÄBC", "äbc", false, folds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Patterns) + " | " + c.Path);
        std::vector<std::string> refusals;
        // Every pattern in the table must be accepted. The streamed refusals.front() is evaluated
        // only when the check fails, that is, when at least one refusal is there to read.
        const PatternList rules(c.Patterns, "list", &refusals);
        EXPECT_TRUE(refusals.empty()) << refusals.front();
        // A file below an excluded folder is itself excluded. For example, "node_modules/" against
        // "node_modules/lib/x.js" with Folder false must say excluded, though the file's own path
        // names no folder.
        EXPECT_EQ(ExcludeLevel::PathExcluded(rules, c.Path, c.Folder), c.Excluded);
    }
}

// PatternFault judges one line on its own. An empty result means the line is usable, and comments
// and blank lines count as usable though they add no rule. Any other result is the reason that
// follows "is not used: " in a refusal.
TEST(ExcludeRules, LinesThatCannotBeUsedAreNamedAndPassedOver) {
    const struct {
        std::string Line;
        std::string Fault;
    } cases[] = {
        {"*.tmp", ""},
        {"# comment", ""},
        {"", ""},
        {"trailing\\", "it ends in a \\ that stands before nothing"},
        {"file[0-9", "its [ has no ]"},
        {"!", "it names no entry"},
        {"/", "it names no entry"},
        {std::string("a\0b", 3), "it holds bytes that are no text"},
        {"caf\xE9", "it holds bytes that are no text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(PatternFault(c.Line), c.Fault);
    }
    std::vector<std::string> refusals;
    const PatternList rules("*.tmp\r\nfile[0-9\n!keep.tmp\n", "list", &refusals);
    // The refusal joins the list's name, the line number, the line in quotes and PatternFault's
    // reason.
    EXPECT_EQ(refusals, std::vector<std::string>{"list line 2: \"file[0-9\" is not used: its [ "
                                                 "has no ]"});
    // The refused line is passed over instead of spoiling the list, so only "*.tmp" and
    // "!keep.tmp" become rules.
    EXPECT_EQ(rules.Count(), 2u);
    EXPECT_TRUE(ExcludeLevel::PathExcluded(rules, "x.tmp", false));
    // "keep.tmp" matches "*.tmp" first and "!keep.tmp" later, and the later match decides.
    EXPECT_FALSE(ExcludeLevel::PathExcluded(rules, "keep.tmp", false));
}

} // namespace
} // namespace varnholt::test
